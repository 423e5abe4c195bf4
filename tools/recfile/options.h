// The command line of the record-file tool: a command, its operands and options in any order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace recfile {

enum class Encoding { kUtf8, kCp437 };

struct Options {
  std::string command;
  std::vector<std::string> operands;  // what follows the command that is not an option
  std::vector<std::string> given;     // the long names of the options given, for checking
  std::optional<std::string> key;     // --key
  std::optional<std::string> output;  // -o, --output
  std::optional<std::string> decl;    // --decl
  Encoding encoding = Encoding::kUtf8;
  char separator = ',';  // --separator: between the fields of an imported CSV file
  bool raw = false;      // dates as day numbers
  bool force = false;
  bool skip_bad = false;
  bool replace = false;
  bool help = false;
  bool version = false;
};

// Reads args (without the program name) into options. False with a sentence in error for an
// unknown option, a missing option value, an unknown encoding or separator.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace recfile
