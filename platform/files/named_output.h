// An output the user names (recfile -o, escp2pdf OUT, PRN=pdf:FILE) written as standard tools
// write one: "-" is standard output; a device, a named pipe or a socket is written to as it is;
// a regular file is replaced only once the new content is whole, keeping the old file's owner
// (where the system lets us) and mode; a symbolic link the user named is followed, and the file
// it leads to is replaced, not the link. This is the user's own choice of name: files in the
// shared data folder are written by other rules.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace files {

// How a named output is written.
struct OutputPlace {
  enum class Way {
    kStandardOutput,  // "-", or the very file standard output already writes
    kDirect,   // a device, a pipe, a socket, or a file reached through /proc: opened and written
    kReplace,  // a regular file (or none yet): a new one beside it takes its name
    kRefused,  // a folder, or a name that cannot be looked at
  };
  Way way = Way::kRefused;
  std::string path;  // kDirect: the name as given; kReplace: the file at the end of the links
  int error = 0;     // kRefused: why
};

// Where bytes for name go. With dash_is_standard_output false "-" is a file like any other (an
// output whose standard output is the screen).
OutputPlace PlaceOfNamedOutput(const std::string& name, bool dash_is_standard_output);

// Writes bytes as the whole of the output name: "" when every byte is there, else the system's
// reason (a regular file is then as it was). standard_output takes "-" (and the file standard
// output writes); without one "-" is an ordinary name.
std::string WriteNamedOutput(const std::string& name, std::string_view bytes,
                             std::ostream* standard_output);

}  // namespace files
