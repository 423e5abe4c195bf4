#include "platform/term/ncurses/terminfo_access.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace terminfo {

bool KnownTerminal(const char* term, int fd, std::string& error) {
  int status = 0;
  if (setupterm(term, fd, &status) == OK) {
    del_curterm(cur_term);
    return true;
  }
  std::string name = term ? term : (getenv("TERM") ? getenv("TERM") : "");
  if (status == -1) {
    error = "The terminal description database cannot be found.";
  } else if (name.empty()) {
    error = "The terminal type is not set (the TERM environment variable is empty).";
  } else {
    error = "The terminal type \"" + name + "\" is not known on this computer.";
  }
  return false;
}

std::optional<std::string> String(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return WithoutPadding(value);
}

std::string WithNumber(const std::string& capability, int number) {
  if (capability.empty()) return {};
  char* filled = tiparm(capability.c_str(), number);
  return filled ? WithoutPadding(filled) : std::string();
}

std::string WithoutPadding(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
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
