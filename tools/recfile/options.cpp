/*
 * Turns the tool's arguments into an Options by way of getopt_long. The table of long options
 * drives the scan, gives each option its recorded name and decides which error sentence a rejected
 * word gets. The first bad option or value ends the parse with false, and options then keeps
 * whatever was set before it. After a full scan the first remaining word becomes the command and
 * the rest its operands. The scan runs on getopt's global variables, so two calls must not overlap
 * in different threads.
 */
#include "tools/recfile/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>

namespace recfile {
namespace {

// Options without a short letter start at 1000, above every character code, so their values cannot
// clash with 'k' or 'o' in the switch.
enum LongOnly { kEncoding = 1000, kReplace, kSkipBad, kDecl, kSeparator };

const struct option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"key", required_argument, nullptr, 'k'},
    {"output", required_argument, nullptr, 'o'},
    {"raw", no_argument, nullptr, 'r'},
    {"force", no_argument, nullptr, 'f'},
    {"encoding", required_argument, nullptr, kEncoding},
    {"replace", no_argument, nullptr, kReplace},
    {"skip-bad", no_argument, nullptr, kSkipBad},
    {"decl", required_argument, nullptr, kDecl},
    {"separator", required_argument, nullptr, kSeparator},
    {nullptr, 0, nullptr, 0},
};
constexpr const char* kShortOptions = "hVk:o:rf";

bool TakesValue(int value) {
  // glibc leaves optopt at 0 for an unknown long option, which therefore never counts as lacking a
  // value.
  if (value == 0) return false;
  for (const struct option& o : kLongOptions) {
    if (o.name && o.val == value) return o.has_arg == required_argument;
  }
  return false;
}

// Short and long spellings share one value, so both -k and --key are recorded as "key".
std::string LongName(int value) {
  for (const struct option& o : kLongOptions) {
    if (o.name && o.val == value) return o.name;
  }
  return "";
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  // getopt_long wants writable C strings and a program name in front.
  std::vector<std::string> words = {"recfile"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not grow or change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // getopt_long moves the operands behind the options, so options may stand anywhere.
  optind = 0;  // a fresh scan on every call: the library may run many command lines
  // Keeps getopt_long from printing its own message; the caller gets the sentence in error
  // instead.
  opterr = 0;
  int value;
  while ((value = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1) {
    if (value == '?') {
      const std::string word = argv[optind - 1];
      if (TakesValue(optopt)) {
        error = "option '" + word + "' needs a value";
      } else {
        error = "'" + word + "' is not an option";
      }
      optind = 0;
      return false;
    }
    options.given.push_back(LongName(value));
    switch (value) {
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case 'k':
        options.key = optarg;
        break;
      case 'o':
        options.output = optarg;
        break;
      case 'r':
        options.raw = true;
        break;
      case 'f':
        options.force = true;
        break;
      case kReplace:
        options.replace = true;
        break;
      case kSkipBad:
        options.skip_bad = true;
        break;
      case kDecl:
        options.decl = optarg;
        break;
      case kSeparator: {
        const std::string name = Lowered(optarg);
        // Lowering first lets "TAB" pass too. A real tab, a backslash followed by t, and the word
        // all end up as '\t'.
        if (name == "," || name == ";" || name == "\t" || name == "\\t" || name == "tab") {
          options.separator = name == "," || name == ";" ? name[0] : '\t';
        } else {
          error = "separator '" + std::string(optarg) + "' is not known (',', ';' or tab)";
          return false;
        }
        break;
      }
      case kEncoding: {
        const std::string name = Lowered(optarg);
        if (name == "utf-8" || name == "utf8") {
          options.encoding = Encoding::kUtf8;
        } else if (name == "cp437" || name == "ibm437" || name == "437") {
          options.encoding = Encoding::kCp437;
        } else {
          error = "encoding '" + std::string(optarg) + "' is not known (utf-8 or cp437)";
          return false;
        }
        break;
      }
    }
  }
  // Stopping at argc leaves out the closing null pointer, from which no string may be built.
  std::vector<std::string> plain(argv.begin() + optind, argv.begin() + argc);
  optind = 0;
  if (!plain.empty()) {
    options.command = plain.front();
    options.operands.assign(plain.begin() + 1, plain.end());
  }
  return true;
}

}  // namespace recfile
