/*
 * Loads, questions and unloads terminal descriptions, and hands the library's C strings back as
 * owned strings without padding. The shared state is the library's global cur_term: String answers
 * from whatever is loaded there, be it the one curses runs on or the one WithDescription loads
 * while use runs. KnownTerminal and WithDescription each free the description they load.
 */
#include "platform/term/ncurses/terminfo_access.h"

// Must come before curses.h, which otherwise defines many of its calls as macros with everyday
// names.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace terminfo {

bool KnownTerminal(const char* term, int fd, std::string& error) {
  // Only a null term falls back to TERM; an empty one is reported as not set.
  std::string name = term ? term : (getenv("TERM") ? getenv("TERM") : "");
  constexpr const char* kWhatToDo =
      " Install the package ncurses-term, which describes many more terminals, or start the "
      "program with TERM=xterm-256color.";
  if (name.empty()) {
    error =
        "The terminal type is not set (the TERM environment variable is empty). Start the "
        "program in a terminal window, or with TERM=xterm-256color.";
    return false;
  }
  int status = 0;
  // With a status pointer setupterm returns its errors; without one it would print a message and
  // exit.
  if (setupterm(name.c_str(), fd, &status) != OK) {
    if (status == -1) {
      error =
          "The terminal description database cannot be found. Install the package "
          "ncurses-base.";
    } else {
      error = "The terminal type \"" + name + "\" is not known on this computer." + kWhatToDo;
    }
    return false;
  }
  // A full screen needs a cursor that can be put anywhere; "dumb" and printing terminals have
  // none.
  char* move = tigetstr("cup");
  // tigetstr gives null or -1 for no usable string, and tigetflag gives 1 only when the flag (hard
  // copy) is set. Both need the description loaded, so this comes before del_curterm.
  bool full_screen = move != nullptr && move != reinterpret_cast<char*>(-1) && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!full_screen) {
    error = "The terminal type \"" + name +
            "\" cannot show a full screen (it cannot move the cursor). Start the program in a "
            "terminal window, or with TERM=xterm-256color.";
    return false;
  }
  return true;
}

bool WithDescription(const char* term, const std::function<void()>& use) {
  int status = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(term, 1, &status) != OK) return false;
  use();
  // Frees whatever is current, so use must leave cur_term as it found it.
  del_curterm(cur_term);
  if (previous) set_curterm(previous);
  return true;
}

std::optional<std::string> String(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return WithoutPadding(value);
}

std::string WithNumber(const std::string& capability, int number) {
  if (capability.empty()) return {};
  // tiparm returns memory that its next call reuses; WithoutPadding copies it out.
  char* filled = tiparm(capability.c_str(), number);
  return filled ? WithoutPadding(filled) : std::string();
}

std::string WithoutPadding(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // "\x1b[H$<5>" becomes "\x1b[H", while a "$<" with no closing ">" is kept as ordinary text.
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    plain.push_back(text[i]);
  }
  return plain;
}

}  // namespace terminfo
