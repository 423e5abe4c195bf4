// The lines a soak station writes about what it did, and how they are read back. A station
// appends one line per event to its own log and writes it at once, so a station killed at any
// moment loses at most the line it was writing. Intents are logged before the write they
// announce, so whatever is in the files was announced in some log.
//
// A line: KIND|MONOTONIC_NS|STATION|FIELD|FIELD... (no field holds a '|').
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soak {

// Kinds of lines.
inline constexpr std::string_view kAddIntent = "A-INTENT";              // tag, stamp, category
inline constexpr std::string_view kAddDone = "A-DONE";                  // tag, stamp
inline constexpr std::string_view kChangeIntent = "C-INTENT";           // tag, old stamp, new stamp
inline constexpr std::string_view kChangeDone = "C-DONE";               // tag, new stamp
inline constexpr std::string_view kDeleteIntent = "D-INTENT";           // tag, stamp
inline constexpr std::string_view kDeleteDone = "D-DONE";               // tag, stamp
inline constexpr std::string_view kCategoryAddIntent = "K-ADD-INTENT";  // name
inline constexpr std::string_view kCategoryRenameIntent = "K-REN-INTENT";       // old, new
inline constexpr std::string_view kCategoryDeleteIntent = "K-DEL-INTENT";       // name
inline constexpr std::string_view kCategoryDone = "K-DONE";                     // what, name
inline constexpr std::string_view kCascadeIncomplete = "K-CASCADE-INCOMPLETE";  // old name
// Cascades a killed station had left unfinished, finished by the next start: how many.
inline constexpr std::string_view kCascadeFinished = "K-CASCADE-FINISHED";
// "Changed By Another Station" on the tape form: shown tag, stamp, category; then what the form
// showed instead (seen tag, stamp, category); then 1 when the two records were byte for byte
// the same (a false alarm), else 0.
inline constexpr std::string_view kTapeChangedByOther = "CBAS-TAPE";
// The same on the category form: shown name, seen name, same flag.
inline constexpr std::string_view kCategoryChangedByOther = "CBAS-CATEGORY";
inline constexpr std::string_view kRebuilt = "REBUILT";        // file
inline constexpr std::string_view kOperations = "OPERATIONS";  // count (at a normal end)

struct LogLine {
  std::string kind;
  int64_t time_ns = 0;
  std::string station;
  std::vector<std::string> fields;
};

// One line as written (with its line end).
std::string FormatLine(std::string_view kind, int64_t time_ns, std::string_view station,
                       const std::vector<std::string>& fields);
// A line read back; nullopt for a line cut short by a kill or otherwise malformed.
std::optional<LogLine> ParseLine(std::string_view line);

// Nanoseconds of the machine's monotonic clock, comparable between its processes.
int64_t MonotonicNs();

}  // namespace soak
