// The input modes the program switches on in the terminal while it runs, and the bytes that
// switch them on and off again. One list serves the start, the end, the hand-over to another
// program and the reset written after a crash, so that every mode switched on is switched off.
//
//   application keypad      keypad + - * and Enter send their own strings (the description's
//                           smkx/rmkx; on the Linux console, which has none, DECKPAM/DECKPNM)
//   modified keys           xterm's modifyOtherKeys level 1 (CSI > 4;1 m): Ctrl-Enter and the
//                           other modified keys without a character of their own are reported
//                           (CSI 27;5;13~ or CSI 13;5u); tmux passes them with extended-keys on
//   Alt sends Esc           xterm's metaSendsEscape (CSI ? 1036 h), saved and restored with
//                           XTSAVE/XTRESTORE, so Alt-T arrives as ESC t rather than as a
//                           character with the top bit set (so that a byte with the top bit
//                           set is a typed character, also in the C locale)
//   keypad keys             xterm's numLock resource off (CSI ? 1035 l, saved and restored):
//                           keypad * + - send their own strings also with NumLock on
//   bracketed paste         CSI ? 2004 h: a pasted text comes between CSI 200~ and CSI 201~,
//                           so that its line breaks are text and not Enter (also in rxvt)
//
// With the xterm modes the program also asks for the device attributes (CSI c): the reply,
// which the decoder swallows, shows early whether the link splits what the terminal sends.
//
// The xterm modes go only to terminals that speak xterm's control sequences (by the name in
// TERM); others could take CSI > 4;1 m for a colour change.
#pragma once

#include <string>
#include <string_view>

#include "platform/term/ncurses/terminal_profile.h"

namespace term {

// Mouse reporting: button presses and releases, drags (button-event tracking) and plain
// motion (for the pointer the floating cursor kit draws), in SGR form so no column is too wide.
inline constexpr std::string_view kMouseModesOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
inline constexpr std::string_view kMouseModesOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

struct InputModes {
  std::string on;   // written when the program takes the terminal (and after a child ran)
  std::string off;  // written when it gives it back (at the end, before a child, after a crash)
  bool modified_keys = false;
  bool meta_sends_escape = false;
  bool bracketed_paste = false;
  bool asks_attributes = false;  // on ends with the device-attributes question
};

// True when the terminal named term understands xterm's key-reporting modes.
bool SpeaksXtermKeyModes(std::string_view term);

// The input modes for the terminal named term, whose description lookup answers.
InputModes InputModesFor(std::string_view term, const CapabilityLookup& lookup);

}  // namespace term
