// recfile: the record-file tool. See commands.h.
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "tools/recfile/commands.h"
#include "tools/recfile/standard_output.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  recfile::StandardOutput standard_output(STDOUT_FILENO);
  std::ostream out(&standard_output);
  int status = recfile::Run(args, out, std::cerr);
  // A declaration, a check or an export that never reached its file is no success: the man
  // page's restore moves the data file away after `recfile decl FILE > DECLFILE`.
  if (!standard_output.Finish()) {
    std::cerr << "recfile: writing the standard output failed: "
              << std::strerror(standard_output.error()) << " (what it holds is incomplete)\n";
    if (status == 0) status = 1;
  }
  return status;
}
