// The line files Deckrun hands to the report-writer runtime ("RWARF.ARF", "RWSER.BAT"): each line
// is built in an 80-character buffer, written without its trailing blanks and ended with CR LF;
// nothing else is in the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace deckrun {

inline constexpr std::size_t kLineWidth = 80;

// One line as the file holds it: text cut at 80 characters, trailing blanks removed, then CR LF.
std::string LineBytes(std::string_view text);

// The whole file: every line as LineBytes gives it, in order.
std::string LineFileBytes(const std::vector<std::string>& lines);

// True when text holds a control character (a byte below 32, or 127), which must never reach a
// line file: a carriage return or line feed would start a line of its own.
bool HasControlCharacter(std::string_view text);

// The text without its trailing blanks.
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace deckrun
