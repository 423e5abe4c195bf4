// Turns the bytes a terminal sends into key codes (platform/keys/keycodes.h) and mouse events.
// No input or output happens here: the backend reads the bytes and hands them over, so every
// sequence is checked by tables of byte strings.
//
// Understood: printable ASCII and UTF-8 (to code-page-437 codes; a character the code page
// cannot hold is reported as refused), Ctrl-letters, Esc and ESC+letter as Alt, and the 8-bit
// meta form where the locale leaves the high bit free; the cursor, editing and function keys of
// xterm, the Linux console, rxvt, screen and tmux with their Shift/Ctrl/Alt forms; the keypad's
// + - * and Enter in application mode; xterm's modified-key reports (CSI 27;m;c~ and CSI c;m u);
// mouse reports in SGR (1006), urxvt (1015) and X10 form, with button-event and any-motion
// tracking and the wheel; bracketed paste (CSI 200~ .. CSI 201~), whose text comes as Paste
// events. Sequences it does not know are swallowed whole, never delivered as typed text; so are
// the terminal's strings (OSC, DCS, APC, PM: up to BEL or ST), a sequence cut off by the Esc
// wait, and the rest of it when it comes late.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/backend.h"

namespace term {

// The key of a terminal string that stands for nothing the program takes (the Linux console's
// NumLock in application keypad mode): the string is swallowed.
inline constexpr int kIgnoredKey = -1;

// A key string that the terminal's description names (for example from terminfo).
struct KeySequence {
  std::string bytes;
  int key = 0;  // a key code, or kIgnoredKey
};

// What a byte above 127 is, which the locale (and the terminal's Alt mode) decides.
enum class HighBytes {
  kUtf8,        // part of a UTF-8 character
  kCharacters,  // a character of its own (an 8-bit set such as Latin-1)
  kMeta,        // a 7-bit character with the meta bit set: Alt (the C locale, 8-bit meta)
};

// The characters of the bytes 0x80..0xFF in an 8-bit character set (0: the byte is none).
using EightBitSet = std::array<char32_t, 128>;
// Latin-1, where each byte is the character of that number.
EightBitSet Latin1Set();

struct DecoderOptions {
  // The terminal's Backspace key sends ^H (then ^H is Backspace, else Ctrl-Backspace).
  bool ctrl_h_is_backspace = false;
  HighBytes high_bytes = HighBytes::kUtf8;
  // With kCharacters: what each high byte stands for.
  EightBitSet eight_bit_set = Latin1Set();
  // The terminal's own key strings; they win over the built-in ones.
  std::vector<KeySequence> terminal_keys;
  // Whether the application keypad's digit keys (ESC O p .. y, ESC O n) type digits right now;
  // when it says no they are the cursor keys printed on them, as with NumLock off. Empty: they
  // always type digits (terminals that send these strings only with NumLock on).
  std::function<bool()> keypad_types_digits;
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
  //
  // A sequence cut off by the wait is dropped, not typed: what came of it was the start of a
  // key whose rest is late (a slow line). A lone ESC is still the Esc key. Either way the
  // decoder then expects the rest: bytes that continue the sequence, when they are the next to
  // come, are swallowed up to the sequence's end instead of being typed.
  size_t Decode(std::string_view bytes, bool timed_out, std::vector<InputEvent>& events);

  // True while the decoder would swallow the late rest of a cut-off sequence.
  bool ExpectsLateRest() const { return late_rest_ != LateRest::kNone; }
  // The rest of a cut-off sequence is no longer expected (it would have come by now).
  void ForgetLateRest() { late_rest_ = LateRest::kNone; }
  // How many late rests (or pieces of one) were swallowed so far: each shows a slow link.
  size_t late_rests_taken() const { return late_rests_taken_; }
  // How many replies to the device-attributes question (CSI ? ... c) came so far.
  size_t attribute_replies() const { return attribute_replies_; }

  // True inside a terminal string or a paste whose end has not come yet.
  bool InsideString() const { return string_ != StringKind::kNone; }
  // The end of that string or paste will not come any more (nothing arrived for too long): what
  // comes next is typed.
  void EndString() { string_ = StringKind::kNone; }

  // Forgets the mouse button state (after the terminal was handed to another program).
  void Reset() {
    x10_button_ = -1;
    discarding_ = Discarding::kNone;
    late_rest_ = LateRest::kNone;
    string_ = StringKind::kNone;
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
  Step DecodeLateRest(std::string_view bytes, bool timed_out);
  Step DecodeStringBody(std::string_view bytes, bool timed_out);
  Step DecodePasteBody(std::string_view bytes, bool timed_out);
  Step DecodeCharacter(std::string_view bytes, bool timed_out);
  int KeypadDigitKey(char final_byte) const;

  DecoderOptions options_;
  int x10_button_ = -1;  // the button of the last X10 press (X10 releases do not say which)
  // Inside an overlong sequence, dropping it to its end: a control sequence still in its
  // parameters, or already in its intermediate bytes (after which a parameter byte is stray and
  // ends it), or a single-shift (ESC O) sequence in its digits.
  enum class Discarding { kNone, kParameters, kIntermediates, kSingleShiftParameters };
  Discarding discarding_ = Discarding::kNone;
  // After a sequence was cut off by the Esc wait: what its late rest would look like. After a
  // lone ESC: "[..." or "O..."; after ESC O: the digits and final byte of a single-shift key;
  // after ESC [: a control sequence's body or an X10 report's "M" and raw bytes; after ESC [
  // and some parameters: more parameters and a final byte.
  // After an X10 mouse report cut off: its raw bytes still to come. After the start of a UTF-8
  // character: its continuation bytes, completing the character kept in late_character_.
  enum class LateRest {
    kNone,
    kAfterEscape,
    kSingleShiftBody,
    kAfterIntroducer,
    kControlSequenceBody,
    kX10Bytes,
    kUtf8Continuation
  };
  LateRest late_rest_ = LateRest::kNone;
  size_t late_rests_taken_ = 0;
  size_t attribute_replies_ = 0;
  size_t late_bytes_ = 0;        // kX10Bytes, kUtf8Continuation: how many are still to come
  char32_t late_character_ = 0;  // kUtf8Continuation: the character so far
  // Inside a terminal string (swallowed up to its end) or a paste (its text delivered as such).
  enum class StringKind { kNone, kString, kPaste };
  StringKind string_ = StringKind::kNone;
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
