// The commands of the record-file tool, for whoever looks after the data: look at a file, check
// and rebuild its key files, create one from a declaration, export and import CSV.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace recfile {

// Runs one command line (without the program name); options may stand anywhere. Results go to
// out, every error and warning as a clear sentence to err. Returns the exit status: 0 success,
// 1 a check failed or a row was refused, 2 the command could not run (bad usage, a file that
// cannot be used).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace recfile
