// The few terminfo look-ups the backend makes, behind plain calls. term.h defines macros with
// everyday names ("columns", "lines") and a global type named "term", so it stays inside one
// file, and these calls live outside namespace term.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminfo {

// True when the terminal type term (nullptr: $TERM) has a description; otherwise error says
// why, in words for the user. Leaves no terminal loaded.
bool KnownTerminal(const char* term, int fd, std::string& error);

// A string capability of the current terminal (the one curses runs on), padding removed;
// nothing when it lacks it.
std::optional<std::string> String(const char* name);

// capability with its one numeric parameter filled in (for example the cursor shape).
std::string WithNumber(const std::string& capability, int number);

// text without terminfo padding marks ("$<5>").
std::string WithoutPadding(std::string_view text);

}  // namespace terminfo
