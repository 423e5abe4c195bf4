#include "platform/term/bytes/input_decoder.h"

#include <algorithm>
#include <optional>

#include "platform/keys/keycodes.h"
#include "platform/term/bytes/cp437_glyphs.h"

namespace term {

struct InputDecoder::Step {
  enum class Kind { Decoded, NeedMore, NoMatch };
  Kind kind = Kind::Decoded;
  size_t used = 0;
  std::optional<InputEvent> event;
  // Set when the wait cut a sequence off: what its late rest would look like.
  LateRest late_rest = LateRest::kNone;

  static Step Decoded(size_t used, std::optional<InputEvent> event = std::nullopt) {
    return {Kind::Decoded, used, std::move(event), LateRest::kNone};
  }
  // The wait ran out inside a sequence: used bytes go, event (if any) is delivered, and the rest
  // of the sequence is expected.
  static Step CutOff(size_t used, LateRest rest, std::optional<InputEvent> event = std::nullopt) {
    return {Kind::Decoded, used, std::move(event), rest};
  }
  static Step NeedMore() { return {Kind::NeedMore, 0, std::nullopt, LateRest::kNone}; }
  static Step NoMatch() { return {Kind::NoMatch, 0, std::nullopt, LateRest::kNone}; }
};

namespace {

constexpr char kEsc = '\x1b';
// A control sequence longer than this is noise (or an attack on the parser); it is swallowed.
constexpr size_t kLongestSequence = 64;

std::optional<InputEvent> KeyEvent(int key) {
  if (key <= 0) return std::nullopt;
  InputEvent event;
  event.type = InputEvent::Type::Key;
  event.key = key;
  return event;
}

std::optional<InputEvent> PasteEvent(int character) {
  InputEvent event;
  event.type = InputEvent::Type::Paste;
  event.key = character;
  return event;
}

std::optional<InputEvent> RefusedCharacter(char32_t character) {
  InputEvent event;
  event.type = InputEvent::Type::Refused;
  event.refused = character;
  return event;
}

std::optional<InputEvent> MouseReport(MouseEvent::Action action, int button, int column, int row) {
  if (column < 1 || row < 1) return std::nullopt;
  InputEvent event;
  event.type = InputEvent::Type::Mouse;
  event.mouse.action = action;
  event.mouse.button = button;
  event.mouse.row = row;
  event.mouse.column = column;
  return event;
}

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The final bytes of the single-shift (ESC O) keys: cursor keys, PF1-PF4, rxvt's Ctrl-arrows
// and the application keypad.
bool IsSingleShiftFinal(char c) {
  return (c >= 'A' && c <= 'D') || c == 'F' || c == 'H' || c == 'M' || (c >= 'P' && c <= 'S') ||
         c == 'X' || (c >= 'a' && c <= 'd') || (c >= 'j' && c <= 'y');
}
bool IsParameterByte(char c) { return IsDigit(c) || c == ';' || c == ':'; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F && c != '$'; }
// rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
bool IsFinalByte(char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }

// The numbers of a parameter string "1;5" (empty ones are -1; ":" sub-parameters are dropped).
std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = -1;
  bool in_sub_parameter = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
      in_sub_parameter = false;
    } else if (c == ':') {
      in_sub_parameter = true;
    } else if (!in_sub_parameter) {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 1000000);
    }
  }
  numbers.push_back(value);
  return numbers;
}

int Parameter(const std::vector<int>& numbers, size_t index, int fallback) {
  return index < numbers.size() && numbers[index] >= 0 ? numbers[index] : fallback;
}

// The key of "CSI n ~" (vt220, xterm, rxvt and the Linux console agree on most of them).
int TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return key::Home;
    case 2:
      return key::Ins;
    case 3:
      return key::Del;
    case 4:
    case 8:
      return key::End;
    case 5:
      return key::PgUp;
    case 6:
      return key::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return key::F(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return key::F(number - 11);
    case 23:
    case 24:
      return key::F(number - 12);
    // F13..F20, which the Linux console and rxvt send for Shift-F3..Shift-F10.
    case 25:
    case 26:
      return key::ShiftF(number - 22);
    case 28:
    case 29:
      return key::ShiftF(number - 23);
    case 31:
    case 32:
    case 33:
    case 34:
      return key::ShiftF(number - 24);
    default:
      return 0;
  }
}

int CursorKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return key::Up;
    case 'B':
      return key::Down;
    case 'C':
      return key::Right;
    case 'D':
      return key::Left;
    case 'H':
      return key::Home;
    case 'F':
      return key::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return key::F(final_byte - 'P' + 1);
    default:
      return 0;
  }
}

// The key of an application-keypad final byte (ESC O x).
int KeypadKey(char final_byte) {
  switch (final_byte) {
    case 'M':
      return key::Enter;
    case 'j':
      return key::KeypadStar;
    case 'k':
      return key::KeypadPlus;
    case 'm':
      return key::KeypadMinus;
    case 'l':
      return ',';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      if (final_byte >= 'p' && final_byte <= 'y') return '0' + (final_byte - 'p');
      return 0;
  }
}

// The cursor key printed on an application-keypad digit key (ESC O p .. y, n), as it acts with
// NumLock off; kIgnoredKey for the 5 in the middle, which has none.
int KeypadCursorKey(char final_byte) {
  switch (final_byte) {
    case 'p':
      return key::Ins;
    case 'q':
      return key::End;
    case 'r':
      return key::Down;
    case 's':
      return key::PgDn;
    case 't':
      return key::Left;
    case 'v':
      return key::Right;
    case 'w':
      return key::Home;
    case 'x':
      return key::Up;
    case 'y':
      return key::PgUp;
    case 'n':
      return key::Del;
    default:
      return kIgnoredKey;
  }
}

// A key reported by character code and modifiers (xterm's modifyOtherKeys, the "CSI u" form).
int ModifiedCharacterKey(int character, Modifiers modifiers) {
  int plain = 0;
  switch (character) {
    case 13:
      plain = key::Enter;
      break;
    case 9:
      plain = key::Tab;
      break;
    case 27:
      plain = key::Esc;
      break;
    case 8:
    case 127:
      plain = key::Backspace;
      break;
    default:
      if (character < 32 || character > 126) return 0;
      plain = character;
      if (IsLetter(character) && modifiers.shift && !modifiers.ctrl && !modifiers.alt) {
        plain = character >= 'a' ? character - 'a' + 'A' : character;
      }
  }
  return WithModifiers(plain, modifiers);
}

std::optional<InputEvent> MouseFromButtonCode(int code, bool released, int column, int row,
                                              int& x10_button) {
  int button = code & 3;
  if (code & 64) {
    if (released) return std::nullopt;
    if (button == 0) return MouseReport(MouseEvent::Action::WheelUp, 0, column, row);
    if (button == 1) return MouseReport(MouseEvent::Action::WheelDown, 0, column, row);
    return std::nullopt;  // sideways wheel
  }
  if (code & 32)
    return MouseReport(MouseEvent::Action::Move, button == 3 ? -1 : button, column, row);
  if (released) return MouseReport(MouseEvent::Action::Release, button, column, row);
  if (button == 3) {
    // X10 and urxvt: "a button was released" without saying which.
    int held = x10_button < 0 ? 0 : x10_button;
    x10_button = -1;
    return MouseReport(MouseEvent::Action::Release, held, column, row);
  }
  x10_button = button;
  return MouseReport(MouseEvent::Action::Press, button, column, row);
}

// A typed character: its code-page-437 code, refused when the code page has none, nothing for
// a control character.
std::optional<InputEvent> CharacterEvent(char32_t character) {
  if (character < 0xA0) return std::nullopt;
  auto code = TypedCharacterToCp437(character);
  return code ? KeyEvent(*code) : RefusedCharacter(character);
}

// What a terminal sends after a pasted text.
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

EightBitSet Latin1Set() {
  EightBitSet set{};
  for (size_t i = 0; i < set.size(); ++i) set[i] = static_cast<char32_t>(0x80 + i);
  return set;
}

Modifiers ModifiersFromParameter(int parameter) {
  Modifiers modifiers;
  if (parameter <= 1) return modifiers;
  int bits = parameter - 1;
  modifiers.shift = (bits & 1) != 0;
  modifiers.alt = (bits & (2 | 8)) != 0;  // Meta counts as Alt
  modifiers.ctrl = (bits & 4) != 0;
  return modifiers;
}

int WithModifiers(int plain_key, Modifiers modifiers) {
  if (plain_key >= key::F(1) && plain_key <= key::F(12)) {
    int n = plain_key - key::F(1) + 1;
    if (modifiers.ctrl) return key::CtrlF(n);
    if (modifiers.alt) return key::AltF(n);
    if (modifiers.shift) return key::ShiftF(n);
    return plain_key;
  }
  if (modifiers.ctrl) {
    switch (plain_key) {
      case key::Home:
        return key::CtrlHome;
      case key::End:
        return key::CtrlEnd;
      case key::PgUp:
        return key::CtrlPgUp;
      case key::PgDn:
        return key::CtrlPgDn;
      case key::Left:
        return key::CtrlLeft;
      case key::Right:
        return key::CtrlRight;
      case key::Enter:
        return key::CtrlEnter;
      case key::Esc:
        return key::CtrlEsc;
      case key::Backspace:
        return key::CtrlBackspace;
      case ' ':
        return key::CtrlSpace;
      default:
        if (IsLetter(plain_key)) return key::Ctrl(static_cast<char>(plain_key));
    }
  }
  if (modifiers.alt && IsLetter(plain_key)) return key::Alt(static_cast<char>(plain_key));
  if (modifiers.shift) {
    switch (plain_key) {
      case key::Tab:
        return key::ShiftTab;
      case key::Enter:
        return key::ShiftEnter;
      case key::Esc:
        return key::ShiftEsc;
      case key::Backspace:
        return key::ShiftBackspace;
      case ' ':
        return key::ShiftSpace;
      case key::KeypadMinus:
        return key::ShiftKeypadMinus;
      case key::KeypadPlus:
        return key::ShiftKeypadPlus;
      default:
        break;
    }
  }
  return plain_key;
}

InputDecoder::InputDecoder(DecoderOptions options) : options_(std::move(options)) {
  // Only multi-byte strings that start with a control character are worth a table look-up;
  // single bytes are decoded the same for every terminal.
  std::erase_if(options_.terminal_keys, [](const KeySequence& sequence) {
    if (sequence.bytes.size() < 2 || sequence.key == 0) return true;
    unsigned char first = static_cast<unsigned char>(sequence.bytes[0]);
    return first >= 0x20 && first != 0x7F;
  });
}

size_t InputDecoder::Decode(std::string_view bytes, bool timed_out,
                            std::vector<InputEvent>& events) {
  size_t position = 0;
  // The rest of an overlong sequence follows the same grammar as a whole one, so the bytes
  // dropped do not depend on how the terminal's bytes were split between reads.
  while (discarding_ != Discarding::kNone && position < bytes.size()) {
    char byte = bytes[position];
    if (discarding_ == Discarding::kSingleShiftParameters) {
      if (!IsDigit(byte) && byte != ';') {
        if (byte >= 0x40 && byte <= 0x7E) ++position;  // its final byte
        discarding_ = Discarding::kNone;
      } else {
        ++position;
      }
    } else if (discarding_ == Discarding::kParameters &&
               (IsDigit(byte) || byte == ';' || byte == ':')) {
      ++position;
    } else if (byte >= 0x20 && byte <= 0x2F && byte != '$') {
      discarding_ = Discarding::kIntermediates;
      ++position;
    } else {
      if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') ++position;  // its final byte
      discarding_ = Discarding::kNone;  // a stray byte is decoded on its own
    }
  }
  if (late_rest_ != LateRest::kNone && position < bytes.size()) {
    Step rest = DecodeLateRest(bytes.substr(position), timed_out);
    if (rest.kind != Step::Kind::NoMatch) ++late_rests_taken_;
    if (rest.kind == Step::Kind::NeedMore) return position;
    late_rest_ = rest.late_rest;  // cut off again: the rest of the rest is still to come
    position += rest.used;
    if (rest.event) events.push_back(*rest.event);
  }
  while (position < bytes.size()) {
    const StringKind inside = string_;
    Step step = inside == StringKind::kString  ? DecodeStringBody(bytes.substr(position), timed_out)
                : inside == StringKind::kPaste ? DecodePasteBody(bytes.substr(position), timed_out)
                                               : DecodeOne(bytes.substr(position), timed_out);
    if (step.kind != Step::Kind::Decoded) break;
    // A string that ends before a byte of its own: that byte is decoded next.
    if (step.used == 0 && !(inside != StringKind::kNone && string_ == StringKind::kNone)) break;
    position += step.used;
    if (step.event) events.push_back(*step.event);
    late_rest_ = step.late_rest;
  }
  return position;
}

InputDecoder::Step InputDecoder::DecodeStringBody(std::string_view bytes, bool timed_out) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x07 || c == 0x18 || c == 0x1A) {  // BEL ends it, CAN and SUB cancel it
      string_ = StringKind::kNone;
      return Step::Decoded(i + 1);
    }
    if (c == kEsc) {
      if (i + 1 == bytes.size()) {
        if (timed_out) {  // the start of its ST, whose rest is late
          string_ = StringKind::kNone;
          return Step::Decoded(i + 1);
        }
        return i == 0 ? Step::NeedMore() : Step::Decoded(i);
      }
      string_ = StringKind::kNone;
      // ESC \ is its end; any other escape ends it too and is a sequence of its own.
      return Step::Decoded(bytes[i + 1] == '\\' ? i + 2 : i);
    }
    if (c < 0x20) {  // no string holds controls: it was cut short, and this is a key
      string_ = StringKind::kNone;
      return Step::Decoded(i);
    }
  }
  return Step::Decoded(bytes.size());
}

InputDecoder::Step InputDecoder::DecodePasteBody(std::string_view bytes, bool timed_out) {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    if (bytes.starts_with(kPasteEnd)) {
      string_ = StringKind::kNone;
      return Step::Decoded(kPasteEnd.size());
    }
    if (kPasteEnd.starts_with(bytes)) {
      if (!timed_out) return Step::NeedMore();
      // The paste's end cut off by the wait: the paste is over, and its end's rest is late.
      string_ = StringKind::kNone;
      return Step::CutOff(bytes.size(), bytes.size() == 1   ? LateRest::kAfterEscape
                                        : bytes.size() == 2 ? LateRest::kAfterIntroducer
                                                            : LateRest::kControlSequenceBody);
    }
    return Step::Decoded(1);  // an Esc in pasted text is no text
  }
  if (first == '\r' || first == '\n' || first == '\t') return Step::Decoded(1, PasteEvent(first));
  if (first < 0x20 || first == 0x7F) return Step::Decoded(1);
  if (first < 0x7F) return Step::Decoded(1, PasteEvent(first));
  Step step = DecodeCharacter(bytes, timed_out);
  if (step.event && step.event->type == InputEvent::Type::Key)
    step.event = PasteEvent(step.event->key);
  step.late_rest = LateRest::kNone;  // a character cut off in a paste is dropped
  return step;
}

InputDecoder::Step InputDecoder::DecodeLateRest(std::string_view bytes, bool timed_out) {
  const size_t size = bytes.size();
  size_t i = 0;
  LateRest kind = late_rest_;
  if (kind == LateRest::kUtf8Continuation) {
    char32_t character = late_character_;
    size_t missing = late_bytes_;
    while (i < size && missing > 0) {
      const unsigned char next = static_cast<unsigned char>(bytes[i]);
      if ((next & 0xC0) != 0x80) return i == 0 ? Step::NoMatch() : Step::Decoded(i);  // broken
      character = (character << 6) | (next & 0x3F);
      ++i;
      --missing;
    }
    if (missing == 0) return Step::Decoded(i, CharacterEvent(character));
    if (!timed_out) return Step::NeedMore();
    late_character_ = character;
    late_bytes_ = missing;
    return Step::CutOff(size, kind);
  }
  if (kind == LateRest::kAfterEscape) {
    if (bytes[0] == '[') {
      kind = LateRest::kAfterIntroducer;
    } else if (bytes[0] == 'O') {
      kind = LateRest::kSingleShiftBody;
    } else {
      return Step::NoMatch();
    }
    i = 1;
    if (i == size) return timed_out ? Step::CutOff(size, kind) : Step::NeedMore();
  }
  if (kind == LateRest::kAfterIntroducer) {
    if (bytes[i] == 'M') {  // an X10 mouse report: three raw bytes follow
      kind = LateRest::kX10Bytes;
      late_bytes_ = 3;
      ++i;
      if (i == size) return timed_out ? Step::CutOff(size, kind) : Step::NeedMore();
    } else {
      kind = LateRest::kControlSequenceBody;
    }
  }
  if (kind == LateRest::kX10Bytes) {
    const size_t have = std::min(size - i, late_bytes_);
    if (have == late_bytes_) return Step::Decoded(i + have);
    if (!timed_out) return Step::NeedMore();
    late_bytes_ -= have;
    return Step::CutOff(size, kind);
  }
  if (kind == LateRest::kSingleShiftBody) {
    while (i < size && i <= kLongestSequence && (IsDigit(bytes[i]) || bytes[i] == ';')) ++i;
    if (i == size) return timed_out ? Step::CutOff(size, kind) : Step::NeedMore();
    if (i > kLongestSequence) return Step::Decoded(i);
    return IsSingleShiftFinal(bytes[i]) ? Step::Decoded(i + 1) : Step::NoMatch();
  }
  // The body of a control sequence: a private marker, parameters, intermediates, a final byte.
  const size_t start = i;
  if (i < size && (bytes[i] == '<' || bytes[i] == '=' || bytes[i] == '>' || bytes[i] == '?' ||
                   bytes[i] == '[')) {
    ++i;
  }
  while (i < size && i <= kLongestSequence && IsParameterByte(bytes[i])) ++i;
  while (i < size && i <= kLongestSequence && IsIntermediateByte(bytes[i])) ++i;
  if (i == size) {
    if (i > kLongestSequence) return Step::Decoded(i);
    return timed_out ? Step::CutOff(size, LateRest::kControlSequenceBody) : Step::NeedMore();
  }
  if (i > kLongestSequence) return Step::Decoded(i);
  if (IsFinalByte(bytes[i])) return Step::Decoded(i + 1);
  return i == start ? Step::NoMatch() : Step::Decoded(i);  // a stray byte ends what came before it
}

InputDecoder::Step InputDecoder::DecodeOne(std::string_view bytes, bool timed_out) {
  Step known = DecodeTerminalKey(bytes, timed_out);
  if (known.kind != Step::Kind::NoMatch) return known;
  if (bytes[0] == kEsc) return DecodeEscape(bytes, timed_out);
  return DecodeText(bytes, timed_out);
}

InputDecoder::Step InputDecoder::DecodeTerminalKey(std::string_view bytes, bool timed_out) const {
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x20 && first != 0x7F) return Step::NoMatch();  // the table holds control strings
  const KeySequence* best = nullptr;
  bool longer_one_possible = false;
  for (const KeySequence& sequence : options_.terminal_keys) {
    if (bytes.starts_with(sequence.bytes)) {
      if (!best || sequence.bytes.size() > best->bytes.size()) best = &sequence;
    } else if (sequence.bytes.size() > bytes.size() && sequence.bytes.starts_with(bytes)) {
      longer_one_possible = true;
    }
  }
  if (best) return Step::Decoded(best->bytes.size(), KeyEvent(best->key));
  if (longer_one_possible && !timed_out) return Step::NeedMore();
  return Step::NoMatch();
}

InputDecoder::Step InputDecoder::DecodeEscape(std::string_view bytes, bool timed_out) {
  if (bytes.size() == 1) {
    return timed_out ? Step::CutOff(1, LateRest::kAfterEscape, KeyEvent(key::Esc))
                     : Step::NeedMore();
  }
  char next = bytes[1];
  if (next == '[') return DecodeControlSequence(bytes, timed_out);
  if (next == 'O') return DecodeSingleShift(bytes, timed_out);
  if (next == kEsc) {
    // ESC ESC [ ... is Alt with a cursor or function key (rxvt, Alt-sends-escape).
    if (bytes.size() == 2)
      return timed_out ? Step::Decoded(1, KeyEvent(key::Esc)) : Step::NeedMore();
    if (bytes[2] != '[' && bytes[2] != 'O') return Step::Decoded(1, KeyEvent(key::Esc));
    Step inner = DecodeEscape(bytes.substr(1), timed_out);
    if (inner.kind != Step::Kind::Decoded) return inner;
    if (inner.event && inner.event->type == InputEvent::Type::Key) {
      inner.event->key = WithModifiers(inner.event->key, {.alt = true});
    }
    inner.used += 1;
    return inner;
  }
  // The terminal's strings: OSC, APC and PM; a stray ST on its own.
  if (next == ']' || next == '_' || next == '^') {
    string_ = StringKind::kString;
    return Step::Decoded(2);
  }
  if (next == '\\') return Step::Decoded(2);
  if (next == 'P') {
    // ESC P on its own is Alt-Shift-P; with more behind it at once it starts a DCS string (a
    // terminal's reply), which no hand types that fast.
    if (bytes.size() == 2)
      return timed_out ? Step::Decoded(2, KeyEvent(key::Alt('P'))) : Step::NeedMore();
    const unsigned char third = static_cast<unsigned char>(bytes[2]);
    if (third == kEsc) {
      if (bytes.size() == 3 && !timed_out) return Step::NeedMore();
      if (bytes.size() > 3 && bytes[3] == '\\') return Step::Decoded(4);  // an empty string
      return Step::Decoded(2, KeyEvent(key::Alt('P')));
    }
    if (third < 0x20 || third == 0x7F) return Step::Decoded(2, KeyEvent(key::Alt('P')));
    string_ = StringKind::kString;
    return Step::Decoded(2);
  }
  if (IsLetter(static_cast<unsigned char>(next))) {
    return Step::Decoded(2, KeyEvent(key::Alt(next)));
  }
  // Esc followed by anything else: the Esc key, then that byte on its own.
  return Step::Decoded(1, KeyEvent(key::Esc));
}

InputDecoder::Step InputDecoder::DecodeControlSequence(std::string_view bytes, bool timed_out) {
  const size_t size = bytes.size();
  // Cut off by the wait: dropped, and its rest expected.
  const Step cut_off = Step::CutOff(size, LateRest::kControlSequenceBody);
  size_t i = 2;
  if (i == size)
    return timed_out ? Step::CutOff(size, LateRest::kAfterIntroducer) : Step::NeedMore();
  if (bytes[i] == '[') {  // Linux console F1..F5: ESC [ [ A .. E
    if (size < 4) return timed_out ? cut_off : Step::NeedMore();
    char letter = bytes[3];
    return Step::Decoded(4,
                         KeyEvent(letter >= 'A' && letter <= 'E' ? key::F(letter - 'A' + 1) : 0));
  }
  if (bytes[i] == 'M') return DecodeX10Mouse(bytes, timed_out);
  char prefix = 0;
  if (bytes[i] == '<' || bytes[i] == '=' || bytes[i] == '>' || bytes[i] == '?') prefix = bytes[i++];
  size_t parameters_start = i;
  while (i < size && (IsDigit(bytes[i]) || bytes[i] == ';' || bytes[i] == ':')) ++i;
  size_t parameters_end = i;
  // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
  while (i < size && bytes[i] >= 0x20 && bytes[i] <= 0x2F && bytes[i] != '$') ++i;
  bool has_intermediate = i != parameters_end;
  bool overlong = i > kLongestSequence;
  if (i == size) {
    if (overlong) {
      // the rest of it, up to its final byte, goes too
      discarding_ = has_intermediate ? Discarding::kIntermediates : Discarding::kParameters;
      return Step::Decoded(size);
    }
    return timed_out ? cut_off : Step::NeedMore();
  }
  char final_byte = bytes[i];
  if ((final_byte < 0x40 || final_byte > 0x7E) && final_byte != '$') {
    return Step::Decoded(i);  // malformed: drop what came before the stray byte
  }
  const size_t used = i + 1;
  if (has_intermediate || overlong) return Step::Decoded(used);
  std::vector<int> numbers =
      ParseParameters(bytes.substr(parameters_start, parameters_end - parameters_start));

  if (prefix == '<') {
    if (final_byte != 'M' && final_byte != 'm') return Step::Decoded(used);
    return Step::Decoded(
        used, MouseFromButtonCode(Parameter(numbers, 0, 0), final_byte == 'm',
                                  Parameter(numbers, 1, 0), Parameter(numbers, 2, 0), x10_button_));
  }
  if (prefix == '?' && final_byte == 'c') ++attribute_replies_;
  if (prefix != 0) return Step::Decoded(used);

  Modifiers modifiers = ModifiersFromParameter(Parameter(numbers, 1, 1));
  switch (final_byte) {
    case 'Z':
      return Step::Decoded(used, KeyEvent(key::ShiftTab));
    case '~': {
      int first = Parameter(numbers, 0, 0);
      if (first == 27) {
        return Step::Decoded(
            used, KeyEvent(ModifiedCharacterKey(Parameter(numbers, 2, 0),
                                                ModifiersFromParameter(Parameter(numbers, 1, 1)))));
      }
      if (first == 200 && numbers.size() == 1) {  // a pasted text follows, up to CSI 201~
        string_ = StringKind::kPaste;
        return Step::Decoded(used);
      }
      int plain = TildeKey(first);
      return Step::Decoded(used, KeyEvent(plain ? WithModifiers(plain, modifiers) : 0));
    }
    case '$':
    case '^':
    case '@': {  // rxvt: Shift, Ctrl, Ctrl-Shift forms of the "CSI n ~" keys
      int plain = TildeKey(Parameter(numbers, 0, 0));
      Modifiers rxvt{.shift = final_byte != '^', .ctrl = final_byte != '$'};
      return Step::Decoded(used, KeyEvent(plain ? WithModifiers(plain, rxvt) : 0));
    }
    case 'u':
      return Step::Decoded(used,
                           KeyEvent(ModifiedCharacterKey(Parameter(numbers, 0, 0), modifiers)));
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift-arrows; the key codes have no Shift forms of them
      return Step::Decoded(used, KeyEvent(CursorKey("ABCD"[final_byte - 'a'])));
    case 'j':
    case 'k':
    case 'm':
      return Step::Decoded(used, KeyEvent(WithModifiers(KeypadKey(final_byte), modifiers)));
    case 'M':
      if (numbers.size() >= 3) {  // urxvt mouse: button code + 32, column, row
        int code = Parameter(numbers, 0, 32) - 32;
        return Step::Decoded(used, MouseFromButtonCode(code, false, Parameter(numbers, 1, 0),
                                                       Parameter(numbers, 2, 0), x10_button_));
      }
      return Step::Decoded(used);
    default: {
      int plain = CursorKey(final_byte);
      return Step::Decoded(used, KeyEvent(plain ? WithModifiers(plain, modifiers) : 0));
    }
  }
}

InputDecoder::Step InputDecoder::DecodeSingleShift(std::string_view bytes, bool timed_out) {
  const size_t size = bytes.size();
  if (size == 2) {
    // Nothing came after ESC O: that was Alt-Shift-O (or a key whose rest is late).
    return timed_out ? Step::CutOff(2, LateRest::kSingleShiftBody, KeyEvent(key::Alt('O')))
                     : Step::NeedMore();
  }
  size_t i = 2;
  while (i < size && (IsDigit(bytes[i]) || bytes[i] == ';')) ++i;
  const bool overlong = i > kLongestSequence;
  if (i == size) {
    if (overlong) {
      discarding_ = Discarding::kSingleShiftParameters;  // the rest of it goes too
      return Step::Decoded(size);
    }
    return timed_out ? Step::CutOff(size, LateRest::kSingleShiftBody) : Step::NeedMore();
  }
  char final_byte = bytes[i];
  if (final_byte < 0x40 || final_byte > 0x7E) return Step::Decoded(i);
  const size_t used = i + 1;
  if (overlong) return Step::Decoded(used);
  std::vector<int> numbers = ParseParameters(bytes.substr(2, i - 2));
  // Old xterms and konsole put the modifier straight after the O (ESC O 5 P).
  int modifier = numbers.size() >= 2 ? Parameter(numbers, 1, 1) : Parameter(numbers, 0, 1);
  Modifiers modifiers = ModifiersFromParameter(modifier);
  if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt Ctrl-arrows
    return Step::Decoded(
        used, KeyEvent(WithModifiers(CursorKey("ABCD"[final_byte - 'a']), {.ctrl = true})));
  }
  int plain = CursorKey(final_byte);
  if (!plain) plain = KeypadDigitKey(final_byte);
  if (!plain) plain = KeypadKey(final_byte);
  return Step::Decoded(used, KeyEvent(plain ? WithModifiers(plain, modifiers) : 0));
}

int InputDecoder::KeypadDigitKey(char final_byte) const {
  bool digit_key = (final_byte >= 'p' && final_byte <= 'y') || final_byte == 'n';
  if (!digit_key || !options_.keypad_types_digits || options_.keypad_types_digits()) return 0;
  return KeypadCursorKey(final_byte);
}

InputDecoder::Step InputDecoder::DecodeX10Mouse(std::string_view bytes, bool timed_out) {
  if (bytes.size() < 6) {
    if (!timed_out) return Step::NeedMore();
    late_bytes_ = 6 - bytes.size();  // its raw bytes may come late, and are no typing
    return Step::CutOff(bytes.size(), LateRest::kX10Bytes);
  }
  auto value = [&](size_t index) { return static_cast<unsigned char>(bytes[index]) - 32; };
  return Step::Decoded(6, MouseFromButtonCode(value(3), false, value(4), value(5), x10_button_));
}

InputDecoder::Step InputDecoder::DecodeText(std::string_view bytes, bool timed_out) {
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x20) {
    switch (first) {
      case 0x00:
        return Step::Decoded(1, KeyEvent(key::CtrlSpace));
      case 0x08:
        return Step::Decoded(
            1, KeyEvent(options_.ctrl_h_is_backspace ? key::Backspace : key::CtrlBackspace));
      case 0x09:
        return Step::Decoded(1, KeyEvent(key::Tab));
      case 0x0A:  // Ctrl-J; several terminals send it for Ctrl-Enter
        return Step::Decoded(1, KeyEvent(key::CtrlEnter));
      case 0x0D:
        return Step::Decoded(1, KeyEvent(key::Enter));
      default:
        if (first <= 0x1A)
          return Step::Decoded(1, KeyEvent(key::Ctrl(static_cast<char>('A' + first - 1))));
        return Step::Decoded(1);  // Ctrl-\ ] ^ _ have no key codes
    }
  }
  if (first < 0x7F) return Step::Decoded(1, KeyEvent(first));
  if (first == 0x7F) return Step::Decoded(1, KeyEvent(key::Backspace));
  if (options_.high_bytes == HighBytes::kMeta) {
    // 8-bit meta: Alt sets the top bit of the character typed.
    char plain = static_cast<char>(first & 0x7F);
    return Step::Decoded(1, KeyEvent(IsLetter(plain) ? key::Alt(plain) : 0));
  }
  return DecodeCharacter(bytes, timed_out);
}

InputDecoder::Step InputDecoder::DecodeCharacter(std::string_view bytes, bool timed_out) {
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (options_.high_bytes != HighBytes::kUtf8) {
    // The locale's 8-bit set (the C locale's bytes are Latin-1, as xterm sends them there).
    return Step::Decoded(1, CharacterEvent(options_.eight_bit_set[first - 0x80]));
  }
  size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                  : first >= 0xE0 && first <= 0xEF ? 3
                  : first >= 0xF0 && first <= 0xF4 ? 4
                                                   : 0;
  if (length == 0) return Step::Decoded(1);
  char32_t character = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      if (!timed_out) return Step::NeedMore();
      // Its rest is late (a slow line): the character is completed when it comes.
      late_character_ = character;
      late_bytes_ = length - i;
      return Step::CutOff(i, LateRest::kUtf8Continuation);
    }
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return Step::Decoded(i);  // broken character: drop its start
    character = (character << 6) | (next & 0x3F);
  }
  return Step::Decoded(length, CharacterEvent(character));
}

}  // namespace term
