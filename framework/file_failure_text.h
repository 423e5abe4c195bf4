// What a volunteer reads when the system refuses to open or write a record file. The store's
// code alone says "UNKNOWN DOS ERROR" for a full disk; the operating-system error behind it says
// what to do about it, so that is what the programs show, with the file's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/store/status.h"

namespace framework {

// For a failure whose cause is known (a full disk, a used-up quota, a file grown past its limit,
// a disk that cannot be read or written, a read-only disk, no permission): the cause in plain
// words with the file's name and what to do, for example "The disk is full (TAPES.DAT): make
// room on the disk, then try again"; a refused permission also names the user ("No permission
// (TAPES.DAT, user anna): ..."). Any other failure: the platform's text, followed by " in " and
// where when where is given ("FILE NOT OPEN in Tapes"), and for 5 "ACCESS DENIED" the file and
// the user in brackets.
std::string FileFailureText(const store::Status& status, std::string_view where = {});

// The same within width columns, for a form's message line: the cause, and the file's name
// when there is room for it.
std::string ShortFileFailureText(const store::Status& status, std::size_t width);

// True when FileFailureText names the cause (the operating system told it).
bool HasPlainCause(const store::Status& status);

// The name of the user the program runs as ("uid 1001" when the system has no name for it). A
// refused access names it beside the file, which is what an administrator needs to mend it.
std::string CurrentUserName();

}  // namespace framework
