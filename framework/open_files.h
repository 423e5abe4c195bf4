// Opening one record file of the program for shared use (OpenOneFile): damaged key files are
// rebuilt, a missing file is created when that is allowed, and a file that cannot be used stops
// the program with a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/record_file.h"

namespace framework {

// Closes the file first (it may be open from an earlier call). close_only 1: only that.
// Otherwise, while a title is given, row 25 shows "OPENING:" and the title. Then:
//  - key files to rebuild (46): row 25 says "REBUILDING KEY  FILES FOR:", the file is opened
//    exclusively and rebuilt, then opened shared again. When another station keeps the
//    exclusive open from succeeding, the stop window says "NEED EXCLUSIVE ACCESS TO REBUILD KEY"
//    and OpenOneFile returns with the file closed and CREATE_MISSING as it was.
//  - missing (2) with CREATE_MISSING true: the file is created empty and opened shared. When
//    creating fails, the stop window says "Can't Create <title> <error text>" and OpenOneFile goes
//    on opening as far as it can.
//  - any other failure, including a rebuild or a reopen that fails: the stop window says
//    "<error text> in <title>" and the program ends (BailOut becomes the main procedure).
// On a normal return CREATE_MISSING is 0 and row 25 is as it was.
// While other stations keep the file from opening (one has it to itself, or they have it open
// while its keys need a rebuild), the open is tried again for as long as the lock-wait in force
// (120 seconds at start); row 25 says what the program waits for and Esc gives up, which leaves
// the file closed with a stop window that says so.
void OpenOneFile(store::RecordFile& file, std::optional<std::string_view> title,
                 uint8_t close_only);

// Why a file of the program is not open, with what to do, for the messages that refuse work on
// it ("Tapes is not open: its key files must be rebuilt, ..."); "" while it is open.
std::string UnopenedFileText(const store::RecordFile& file);

// The title the program gives the file ("Tapes"), else its path.
std::string FileTitle(const store::RecordFile& file);

// Rebuilds the key files of a file whose keys were found damaged while the program runs (row 25
// says so). It needs the file to itself: with another station using it the exclusive open is
// refused and nothing is rebuilt. The file is open shared again afterwards as far as that goes.
// Returns the outcome: ok when the file reads again.
store::Status RebuildKeysWhileRunning(store::RecordFile& file);

// What to tell the user when the key files of the file with that title must be rebuilt and
// another station keeps this one from it: the cause and what to do.
std::string KeysMustBeRebuiltText(std::string_view title);

}  // namespace framework
