// Shell command lines run from a test: each word quoted, the standard output read back.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

// text as one word for a POSIX shell, whatever bytes it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What the command line wrote on its standard output (its errors go where the test's go).
// status, when given, gets the exit status, or -1 when the command did not run or exit.
inline std::string CommandOutput(const std::string& command_line, int* status = nullptr) {
  std::string output;
  if (status != nullptr) *status = -1;
  FILE* pipe = popen(command_line.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  const int result = pclose(pipe);
  if (status != nullptr && WIFEXITED(result)) *status = WEXITSTATUS(result);
  return output;
}

}  // namespace test_support
