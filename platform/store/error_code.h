// The platform error codes and their texts. A record-file call returns its code in its Status
// (0 = success), and procedures place the code's text into their messages. This is the one table
// of codes and texts for the whole system.
#pragma once

#include <string_view>

namespace platform {

// The codes callers test by name. Every code of the table has its text in ErrorText().
namespace error {
inline constexpr int kNone = 0;
inline constexpr int kInvalidFunctionNumber = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kMemoryCorrupted = 7;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kInvalidMemoryBlockAddress = 9;
inline constexpr int kInvalidEnvironment = 10;
inline constexpr int kInvalidFormat = 11;
inline constexpr int kInvalidAccessCode = 12;
inline constexpr int kInvalidData = 13;
inline constexpr int kUnknownDosError = 14;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kCantDeleteCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kDataFileDoesNotMatchProgram = 27;
inline constexpr int kEntryNotFound = 30;
inline constexpr int kEntryNotAvailable = 31;
inline constexpr int kFileIsAlreadyLocked = 32;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kEndOfFile = 34;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kInvalidKeyFile = 38;
inline constexpr int kTooManyKeys = 39;
inline constexpr int kCreatesDuplicateKey = 40;
inline constexpr int kInvalidKeyDeclaration = 42;
inline constexpr int kRecordIsAlreadyHeld = 43;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kKeyFileMustBeRebuilt = 46;
inline constexpr int kInvalidRecordDeclaration = 47;
inline constexpr int kFileAlreadyOpen = 51;
inline constexpr int kNoCreateAttribute = 54;
inline constexpr int kFileMustBeShared = 55;
inline constexpr int kKeyAndFileMismatch = 56;
inline constexpr int kExclusiveAccessRequired = 63;
inline constexpr int kSharingViolation = 64;
inline constexpr int kInvalidFileExtension = 66;
inline constexpr int kFileOpenedReadOnly = 67;
}  // namespace error

// The text of a code exactly as the system shows it; "" for 0 and for a code not in the table.
std::string_view ErrorText(int code);

}  // namespace platform
