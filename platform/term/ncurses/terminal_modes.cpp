#include "platform/term/ncurses/terminal_modes.h"

namespace term {
namespace {

constexpr std::string_view kModifiedKeysOn = "\x1b[>4;1m";
// Without a value the resource goes back to what the terminal was configured with.
constexpr std::string_view kModifiedKeysOff = "\x1b[>4m";
constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeOff = "\x1b[?1036r";
constexpr std::string_view kConsoleKeypadOn = "\x1b=";
constexpr std::string_view kConsoleKeypadOff = "\x1b>";

}  // namespace

bool SpeaksXtermKeyModes(std::string_view term) {
  for (std::string_view prefix : {"xterm", "tmux", "screen", "foot"}) {
    if (term.starts_with(prefix)) return true;
  }
  return false;
}

InputModes InputModesFor(std::string_view term, const CapabilityLookup& lookup) {
  InputModes modes;
  if (IsLinuxConsole(term)) {
    modes.on = kConsoleKeypadOn;
    modes.off = kConsoleKeypadOff;
  } else {
    modes.on = lookup("smkx").value_or("");
    modes.off = lookup("rmkx").value_or("");
  }
  if (SpeaksXtermKeyModes(term)) {
    modes.modified_keys = true;
    modes.meta_sends_escape = true;
    modes.on += std::string(kMetaSendsEscapeOn) + std::string(kModifiedKeysOn);
    // Off in the reverse order, the keypad last.
    modes.off = std::string(kModifiedKeysOff) + std::string(kMetaSendsEscapeOff) + modes.off;
  }
  return modes;
}

}  // namespace term
