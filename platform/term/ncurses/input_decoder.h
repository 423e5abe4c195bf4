// Turns the bytes a terminal sends into key codes (platform/input/keycodes.h) and mouse events.
// No input or output happens here: the backend reads the bytes and hands them over, so every
// sequence is checked by tables of byte strings.
//
// Understood: printable ASCII and UTF-8 (to code-page-437 codes), Ctrl-letters, Esc and
// ESC+letter as Alt; the cursor, editing and function keys of xterm, the Linux console, rxvt,
// screen and tmux with their Shift/Ctrl/Alt forms; the keypad's + - * and Enter in application
// mode; xterm's modified-key reports (CSI 27;m;c~ and CSI c;m u); mouse reports in SGR (1006),
// urxvt (1015) and X10 form, with button-event and any-motion tracking and the wheel.
// Sequences it does not know are swallowed whole, never delivered as typed text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/backend.h"

namespace term {

// A key string that the terminal's description names (for example from terminfo).
struct KeySequence {
  std::string bytes;
  int key = 0;
};

struct DecoderOptions {
  // The terminal's Backspace key sends ^H (then ^H is Backspace, else Ctrl-Backspace).
  bool ctrl_h_is_backspace = false;
  // Bytes above 127 are UTF-8; otherwise they are single Latin-1 characters.
  bool utf8 = true;
  // The terminal's own key strings; they win over the built-in ones.
  std::vector<KeySequence> terminal_keys;
};

class InputDecoder {
 public:
  explicit InputDecoder(DecoderOptions options = {});

  // Decodes the events at the start of bytes and appends them to events; returns how many bytes
  // it used. An incomplete sequence at the end (a lone ESC, half a mouse report, half a UTF-8
  // character) is left unused for the caller to complete with more bytes, unless timed_out is
  // true: then the wait for the rest is over, a lone ESC is the Esc key and a cut-off sequence
  // is read as the separate keys it consists of. Mouse events carry terminal coordinates
  // (1-based); a Move carries the held button, or -1 when none is held.
  size_t Decode(std::string_view bytes, bool timed_out, std::vector<InputEvent>& events);

  // Forgets the mouse button state (after the terminal was handed to another program).
  void Reset() {
    x10_button_ = -1;
    discarding_ = Discarding::kNone;
  }

 private:
  struct Step;
  Step DecodeOne(std::string_view bytes, bool timed_out);
  Step DecodeEscape(std::string_view bytes, bool timed_out);
  Step DecodeControlSequence(std::string_view bytes, bool timed_out);
  Step DecodeSingleShift(std::string_view bytes, bool timed_out);
  Step DecodeX10Mouse(std::string_view bytes, bool timed_out);
  Step DecodeText(std::string_view bytes, bool timed_out);
  Step DecodeTerminalKey(std::string_view bytes, bool timed_out) const;

  DecoderOptions options_;
  int x10_button_ = -1;      // the button of the last X10 press (X10 releases do not say which)
  // Inside an overlong sequence, dropping it to its end: a control sequence still in its
  // parameters, or already in its intermediate bytes (after which a parameter byte is stray and
  // ends it), or a single-shift (ESC O) sequence in its digits.
  enum class Discarding { kNone, kParameters, kIntermediates, kSingleShiftParameters };
  Discarding discarding_ = Discarding::kNone;
};

// Modifier keys held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};
// The modifier set of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl, ... 1 or less none).
Modifiers ModifiersFromParameter(int parameter);
// The key code of plain_key pressed with modifiers, where the key codes have such a form
// (Ctrl-Home, Shift-Tab, Alt-F4, Ctrl-A ...); otherwise plain_key itself.
int WithModifiers(int plain_key, Modifiers modifiers);

}  // namespace term
