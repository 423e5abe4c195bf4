// What the programs do with their command line. They take no arguments: --help (-h) and
// --version print and end the program, anything else is refused with the usage, so that a
// mistyped start never opens the screen or makes data files in the wrong folder.
#pragma once

#include <optional>
#include <string>

namespace framework {

// usage: the program's usage text, from "usage: NAME [--help | --version]" on. Returns the exit
// status when the program is to end at once (0 after --help or --version, 1 when that could
// not be written out, 2 for a refused argument), nothing when it is to start.
std::optional<int> EndForArguments(int argc, char** argv, const std::string& name,
                                   const std::string& usage);

}  // namespace framework
