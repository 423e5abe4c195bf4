/*
 * Lets the program start only when the argument count shows no arguments, and otherwise prints or
 * refuses and hands back the exit status.
 */
#include "framework/program_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef PROGRAM_VERSION
#define PROGRAM_VERSION "unknown"
#endif

namespace framework {
namespace {

// Writes text to the standard output and makes sure it got there.
int Print(const std::string& name, const std::string& text) {
  errno = 0;
  std::fputs(text.c_str(), stdout);
  // Output is buffered, so a full disk may show only at the flush; ferror also catches an earlier
  // fputs that failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: writing the standard output failed: %s\n", name.c_str(),
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> EndForArguments(int argc, char** argv, const std::string& name,
                                   const std::string& usage) {
  if (argc <= 1) return std::nullopt;
  const std::string first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) return Print(name, usage);
  if (argc == 2 && first == "--version") return Print(name, name + " " PROGRAM_VERSION "\n");
  const bool asked = first == "--help" || first == "-h" || first == "--version";
  // Here asked implies argc is at least 3, since a lone option has returned above, so argv[2]
  // exists: "--help x" complains of x.
  const std::string wrong = asked ? argv[2] : first;
  std::fprintf(stderr, "%s: '%s': the program takes no arguments but --help and --version\n%s",
               name.c_str(), wrong.c_str(), usage.c_str());
  return 2;
}

}  // namespace framework
