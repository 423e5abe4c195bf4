#include "platform/term/ncurses/terminal_modes.h"

namespace term {
namespace {

constexpr std::string_view kModifiedKeysOn = "\x1b[>4;1m";
// Without a value the resource goes back to what the terminal was configured with.
constexpr std::string_view kModifiedKeysOff = "\x1b[>4m";
constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeOff = "\x1b[?1036r";
// xterm's numLock resource off (saved and restored): the keypad sends its own strings whatever
// NumLock says, so keypad * + - are keys and not the characters typed on them.
constexpr std::string_view kNumLockOff = "\x1b[?1035s\x1b[?1035l";
constexpr std::string_view kNumLockBack = "\x1b[?1035r";
constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// The device-attributes question; only its reply's arrival matters (see AwaitReply).
constexpr std::string_view kAskAttributes = "\x1b[c";
constexpr std::string_view kConsoleKeypadOn = "\x1b=";
constexpr std::string_view kConsoleKeypadOff = "\x1b>";

}  // namespace

bool SpeaksXtermKeyModes(std::string_view term) {
  // mlterm honours every one of these modes, as do the multiplexers (which keep them per pane).
  for (std::string_view prefix : {"xterm", "tmux", "screen", "foot", "mlterm"}) {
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
    modes.bracketed_paste = true;
    modes.asks_attributes = true;
    modes.on += std::string(kMetaSendsEscapeOn) + std::string(kNumLockOff) +
                std::string(kModifiedKeysOn) + std::string(kBracketedPasteOn) +
                std::string(kAskAttributes);
    // Off in the reverse order, the keypad last.
    modes.off = std::string(kBracketedPasteOff) + std::string(kModifiedKeysOff) +
                std::string(kNumLockBack) + std::string(kMetaSendsEscapeOff) + modes.off;
  } else if (term.starts_with("rxvt")) {
    modes.bracketed_paste = true;
    modes.on += kBracketedPasteOn;
    modes.off = std::string(kBracketedPasteOff) + modes.off;
  }
  return modes;
}

}  // namespace term
