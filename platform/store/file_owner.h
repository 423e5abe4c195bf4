// The files of a record file are shared by every station of the folder: each file a program
// makes there takes the group and permission bits of the data file beside it, and its owner too
// when the program runs as root, so that a file made by an administrator's run stays usable by
// the volunteers' stations.
#pragma once

#include <string>

#include "platform/store/status.h"

namespace store {

// Gives the file just made, open as fd under the name made (before it is renamed or linked into
// place), the group and permission bits of reference, and its owner when this process is root.
// A user who is not in the reference's group keeps the group the file got; a file system that
// keeps no owners or modes leaves the file as it is. Goes through the file system in force.
// Fails (naming made) only when the system could not change a file it should have.
Status MatchOwnerAndMode(int fd, const std::string& made, const std::string& reference);

}  // namespace store
