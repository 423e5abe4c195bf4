// The few terminfo look-ups the backend makes, behind plain calls. term.h defines macros with
// everyday names ("columns", "lines") and a global type named "term", so it stays inside one
// file, and these calls live outside namespace term.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace terminfo {

// True when the terminal type term (nullptr: $TERM) has a description that can show a full
// screen; otherwise error says why and what to do, in words for the user (TERM not set, not
// known here, or a terminal such as "dumb" that cannot move its cursor). Leaves no terminal
// loaded.
bool KnownTerminal(const char* term, int fd, std::string& error);

// Loads the description of the terminal type term, runs use (in which String answers from it)
// and unloads it again; false when there is no such description. Only while no curses screen
// is running (tests, and checks before the start).
bool WithDescription(const char* term, const std::function<void()>& use);

// A string capability of the current terminal (the one curses runs on), padding removed;
// nothing when it lacks it.
std::optional<std::string> String(const char* name);

// capability with its one numeric parameter filled in (for example the cursor shape).
std::string WithNumber(const std::string& capability, int number);

// text without terminfo padding marks ("$<5>").
std::string WithoutPadding(std::string_view text);

}  // namespace terminfo
