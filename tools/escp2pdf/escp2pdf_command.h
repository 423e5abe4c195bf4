// escp2pdf [--page=strip|letter|a4] IN OUT
//
// Reads the ESC/P byte stream in IN ("-": standard input) and writes the PDF of what the printer
// would print to OUT ("-": standard output) as standard tools write their output: a device or a
// pipe is written to, a file is replaced only when the whole document was made (keeping its
// owner and mode), a link is followed. A failure never leaves half a file. Exit status 0 done, 1
// the stream or a file could not be used (the reason on the error stream), 2 wrong arguments.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace escp2pdf {

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace escp2pdf
