// Opening one record file of the program for shared use (OPEN1FILE): damaged key files are
// rebuilt, a missing file is created when that is allowed, and a file that cannot be used stops
// the program with a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/store/record_file.h"

namespace framework {

// Closes the file first (it may be open from an earlier call). close_only 1: only that.
// Otherwise, while a title is given, row 25 shows "OPENING:" and the title. Then:
//  - key files to rebuild (46): row 25 says "REBUILDING KEY  FILES FOR:", the file is opened
//    exclusively and rebuilt, then opened shared again. When another station keeps the
//    exclusive open from succeeding, the stop window says "NEED EXCLUSIVE ACCESS TO REBUILD KEY"
//    and OPEN1FILE returns with the file closed and CREATE_MISSING as it was.
//  - missing (2) with CREATE_MISSING 1: the file is created empty and opened shared. When
//    creating fails, the stop window says "Can't Create <title> <error text>" and OPEN1FILE goes
//    on opening as far as it can.
//  - any other failure, including a rebuild or a reopen that fails: the stop window says
//    "<error text> in <title>" and the program ends (BAILOUT becomes the main procedure).
// On a normal return CREATE_MISSING is 0 and row 25 is as it was.
void OPEN1FILE(store::RecordFile& file, std::optional<std::string_view> title, uint8_t close_only);

}  // namespace framework
