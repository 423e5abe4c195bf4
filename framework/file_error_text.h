// The text of a record file error as the stop window shows it. An access refusal also names the
// file and the user it was refused to, which is what an administrator needs to mend it.
#pragma once

#include <string>
#include <string_view>

#include "platform/store/status.h"

namespace framework {

// " (TAPES.DAT, user anna)" when the error is 5 "ACCESS DENIED" (the file the status names, else
// file_path), "" for any other.
std::string AccessRefusalDetail(const store::Status& status, std::string_view file_path);

// The error text followed by AccessRefusalDetail.
std::string FileErrorText(const store::Status& status, std::string_view file_path);

// The name of the user the program runs as ("uid 1001" when the system has no name for it).
std::string CurrentUserName();

}  // namespace framework
