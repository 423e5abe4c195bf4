/*
 * Turns a platform error code into its display text by searching one constant table.
 */
#include "platform/store/error_code.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// The size is part of the type: it must grow with each added row, and a size larger than the rows
// would leave entries of code 0 with empty text. The numbers have gaps, such as 19 to 26, so a
// code is not an index.
constexpr std::array<std::pair<int, std::string_view>, 43> kTexts{{
    {1, "INVALID FUNCTION NUMBER"},
    {2, "FILE NOT FOUND"},
    {3, "PATH NOT FOUND"},
    {4, "TOO MANY OPEN FILES"},
    {5, "ACCESS DENIED"},
    {6, "INVALID HANDLE"},
    {7, "MEMORY CORRUPTED"},
    {8, "INSUFFICIENT MEMORY"},
    {9, "INVALID MEMORY BLOCK ADDRESS"},
    {10, "INVALID ENVIRONMENT"},
    {11, "INVALID FORMAT"},
    {12, "INVALID ACCESS CODE"},
    {13, "INVALID DATA"},
    {14, "UNKNOWN DOS ERROR"},
    {15, "INVALID DRIVE"},
    {16, "CAN'T DELETE CURRENT DIRECTORY"},
    {17, "NOT SAME DEVICE"},
    {18, "NO MORE FILES"},
    {27, "DATA FILE DOES NOT MATCH PROGRAM"},
    {30, "ENTRY NOT FOUND"},
    {31, "ENTRY NOT AVAILABLE"},
    {32, "FILE IS ALREADY LOCKED"},
    {33, "RECORD NOT AVAILABLE"},
    {34, "END OF FILE"},
    {35, "RECORD NOT FOUND"},
    {36, "INVALID DATA FILE"},
    {37, "FILE NOT OPEN"},
    {38, "INVALID KEY FILE"},
    {39, "TOO MANY KEYS"},
    {40, "CREATES DUPLICATE KEY"},
    {42, "INVALID KEY DECLARATION"},
    {43, "RECORD IS ALREADY HELD"},
    {45, "INVALID FILENAME"},
    {46, "KEY FILE MUST BE REBUILT"},
    {47, "INVALID RECORD DECLARATION"},
    {51, "FILE ALREADY OPEN"},
    {54, "NO CREATE ATTRIBUTE"},
    {55, "FILE MUST BE SHARED"},
    {56, "KEY AND FILE MISMATCH"},
    {63, "EXCLUSIVE ACCESS REQUIRED"},
    {64, "SHARING VIOLATION"},
    {66, "INVALID FILE EXTENSION"},
    {67, "FILE OPENED READ-ONLY"},
}};

}  // namespace

// Compares numbers row by row, so 34 gives "END OF FILE" while 41, which has no row, falls through
// to the empty view. The texts are literals, so a returned view stays valid for the whole run.
std::string_view ErrorText(int code) {
  for (const auto& [number, text] : kTexts) {
    if (number == code) return text;
  }
  return {};
}

}  // namespace platform
