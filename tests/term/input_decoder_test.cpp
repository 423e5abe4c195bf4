/*
 * Feeds byte strings to the input decoder and compares the events that come out with expected
 * keys, pasted characters and mouse reports. DecodeAll plays a terminal whose bytes arrive
 * together and whose Esc wait then runs out, and Keys flattens the events to integers so that a
 * case is one line of a table. The same key table is run whole and cut in two at each point, so a
 * new row is tested both ways. FeedWithGaps drives the timed decoder on a simulated clock, where a
 * deadline must expire before later bytes are fed. The last test checks the modifier arithmetic by
 * itself.
 */
#include "platform/term/bytes/input_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/term/bytes/timed_input_decoder.h"

namespace term {
namespace {

using Action = MouseEvent::Action;

// Decodes everything as a terminal would deliver it: first as far as the bytes go, then what
// was left once the Esc wait ran out.
std::vector<InputEvent> DecodeAll(std::string_view bytes, DecoderOptions options = {}) {
  // One decoder serves both passes. The first pass leaves an unfinished tail unused, and the
  // second gets only that tail with the flag saying that no more bytes will come. For a lone
  // "\x1b" the first call returns 0 and the second returns 1 and yields Esc. Passing the whole
  // string again would repeat the keys already delivered.
  InputDecoder decoder(std::move(options));
  std::vector<InputEvent> events;
  size_t used = decoder.Decode(bytes, false, events);
  used += decoder.Decode(bytes.substr(used), true, events);
  EXPECT_EQ(used, bytes.size()) << "every byte is used once the wait ran out";
  return events;
}

// A typed character the code page cannot hold, in a list of keys.
constexpr int kRefused = -2000;
// A character of a pasted text, in a list of keys.
constexpr int Pasted(int character) { return 100000 + character; }

// Gives each kind of event its own range, so a pasted 'h' (100104) can't pass for a typed one
// (104). An event that is no key, refusal or paste, such as a mouse report, becomes -1000, which
// no table expects, so it fails the comparison instead of vanishing from the list.
std::vector<int> Keys(const std::vector<InputEvent>& events) {
  std::vector<int> keys;
  for (const InputEvent& event : events) {
    keys.push_back(event.type == InputEvent::Type::Key       ? event.key
                   : event.type == InputEvent::Type::Refused ? kRefused
                   : event.type == InputEvent::Type::Paste   ? Pasted(event.key)
                                                             : -1000);
  }
  return keys;
}

// The bytes are a std::string and not a C string so that a case can hold a NUL: Ctrl-Space is
// built with a length, since a literal would end at its first zero byte.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

// Takes integers so that callers can compute byte values; the cast keeps the low eight bits, so
// values must stay within 0 to 255.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text.push_back(static_cast<char>(v));
  return text;
}

const std::vector<KeyCase>& KeyCases() {
  // An empty key list means that the bytes are swallowed. Some literals are split, as in "\x1b"
  // "a", because a hex escape takes in every hex digit that follows and would read the letter as
  // part of the number. Modified keys come in several spellings with the same meaning: "27;5;13~"
  // puts the modifier before the character code 13, "13;5u" puts it after, and both are
  // Ctrl-Enter.
  static const std::vector<KeyCase> cases = {
      // Typing.
      {"letters and punctuation", "aZ ~1", {'a', 'Z', ' ', '~', '1'}},
      {"accented letter in UTF-8", "\xC3\xA9", {0x82}},
      {"shade block in UTF-8", "\xE2\x96\x91", {0xB0}},
      {"sharp s", "\xC3\x9F", {0xE1}},
      {"pound sign", "\xC2\xA3", {0x9C}},
      {"euro sign is refused", "\xE2\x82\xAC", {kRefused}},
      {"CJK character is refused", "\xE4\xB8\xAD", {kRefused}},
      {"picture character is refused as a typed key", "\xE2\x98\xBA", {kRefused}},
      {"C1 control is no character", "\xC2\x85x", {'x'}},
      {"broken UTF-8 start then a letter", "\xC3z", {'z'}},
      {"stray continuation byte", "\x80q", {'q'}},
      // Controls.
      {"Enter", "\r", {key::Enter}},
      {"Tab", "\t", {key::Tab}},
      {"Ctrl-J is Ctrl-Enter", "\n", {key::CtrlEnter}},
      {"Backspace (DEL)", "\x7f", {key::Backspace}},
      {"Ctrl-Backspace (^H)", "\x08", {key::CtrlBackspace}},
      {"Ctrl-Space (NUL)", std::string(1, '\0'), {key::CtrlSpace}},
      {"Ctrl-A", "\x01", {key::Ctrl('A')}},
      {"Ctrl-C is a key, not an interrupt", "\x03", {key::Ctrl('C')}},
      {"Ctrl-T and Ctrl-U", "\x14\x15", {key::Ctrl('T'), key::Ctrl('U')}},
      {"Ctrl-Z", "\x1a", {key::Ctrl('Z')}},
      {"Ctrl-backslash has no code", "\x1c", {}},
      // Esc and Alt.
      {"lone Esc", "\x1b", {key::Esc}},
      {"two Escs", "\x1b\x1b", {key::Esc, key::Esc}},
      {"Alt-a",
       "\x1b"
       "a",
       {key::Alt('A')}},
      {"Alt-P (capital)", "\x1bP", {key::Alt('P')}},
      {"Alt-T", "\x1bt", {key::Alt('T')}},
      {"Esc then a digit",
       "\x1b"
       "1",
       {key::Esc, '1'}},
      {"Esc then Enter", "\x1b\r", {key::Esc, key::Enter}},
      {"Alt-Shift-O alone", "\x1bO", {key::Alt('O')}},
      // Cursor and editing keys, normal and application cursor mode.
      {"Up", "\x1b[A", {key::Up}},
      {"Down", "\x1b[B", {key::Down}},
      {"Right", "\x1b[C", {key::Right}},
      {"Left", "\x1b[D", {key::Left}},
      {"Up (application)", "\x1bOA", {key::Up}},
      {"Left (application)", "\x1bOD", {key::Left}},
      {"Home", "\x1b[H", {key::Home}},
      {"Home (application)", "\x1bOH", {key::Home}},
      {"Home (vt220)", "\x1b[1~", {key::Home}},
      {"Home (rxvt)", "\x1b[7~", {key::Home}},
      {"End", "\x1b[F", {key::End}},
      {"End (vt220)", "\x1b[4~", {key::End}},
      {"End (rxvt)", "\x1b[8~", {key::End}},
      {"Ins", "\x1b[2~", {key::Ins}},
      {"Del", "\x1b[3~", {key::Del}},
      {"PgUp", "\x1b[5~", {key::PgUp}},
      {"PgDn", "\x1b[6~", {key::PgDn}},
      {"Shift-Tab", "\x1b[Z", {key::ShiftTab}},
      // Ctrl forms.
      {"Ctrl-Home", "\x1b[1;5H", {key::CtrlHome}},
      {"Ctrl-End", "\x1b[1;5F", {key::CtrlEnd}},
      {"Ctrl-PgUp", "\x1b[5;5~", {key::CtrlPgUp}},
      {"Ctrl-PgDn", "\x1b[6;5~", {key::CtrlPgDn}},
      {"Ctrl-Left", "\x1b[1;5D", {key::CtrlLeft}},
      {"Ctrl-Right", "\x1b[1;5C", {key::CtrlRight}},
      {"Ctrl-Shift-Right counts as Ctrl-Right", "\x1b[1;6C", {key::CtrlRight}},
      {"Ctrl-Up has no code of its own", "\x1b[1;5A", {key::Up}},
      {"Shift-Up has no code of its own", "\x1b[1;2A", {key::Up}},
      {"Ctrl-Home (rxvt)", "\x1b[7^", {key::CtrlHome}},
      {"Ctrl-End (rxvt)", "\x1b[8^", {key::CtrlEnd}},
      {"Ctrl-PgDn (rxvt)", "\x1b[6^", {key::CtrlPgDn}},
      {"Ctrl-Left (rxvt)", "\x1bOd", {key::CtrlLeft}},
      {"Ctrl-Right (rxvt)", "\x1bOc", {key::CtrlRight}},
      {"Shift-Up (rxvt)", "\x1b[a", {key::Up}},
      // Function keys.
      {"F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key::F(1), key::F(2), key::F(3), key::F(4)}},
      {"F1..F4 (vt220)", "\x1b[11~\x1b[14~", {key::F(1), key::F(4)}},
      {"F1..F5 (Linux console)", "\x1b[[A\x1b[[E", {key::F(1), key::F(5)}},
      {"F5..F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {key::F(5), key::F(6), key::F(7), key::F(8)}},
      {"F9..F12",
       "\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {key::F(9), key::F(10), key::F(11), key::F(12)}},
      {"Shift-F1", "\x1b[1;2P", {key::ShiftF(1)}},
      {"Ctrl-F1", "\x1b[1;5P", {key::CtrlF(1)}},
      {"Alt-F1", "\x1b[1;3P", {key::AltF(1)}},
      {"Meta-F4 as Alt-F4", "\x1b[1;9S", {key::AltF(4)}},
      {"Shift-F5", "\x1b[15;2~", {key::ShiftF(5)}},
      {"Ctrl-F9", "\x1b[20;5~", {key::CtrlF(9)}},
      {"Alt-F10", "\x1b[21;3~", {key::AltF(10)}},
      {"Shift-F12", "\x1b[24;2~", {key::ShiftF(12)}},
      {"Ctrl-F12", "\x1b[24;5~", {key::CtrlF(12)}},
      {"Ctrl-F1 (old xterm)", "\x1bO5P", {key::CtrlF(1)}},
      {"Shift-F2 (old xterm)", "\x1bO2Q", {key::ShiftF(2)}},
      {"Ctrl-F1 (rxvt)", "\x1b[11^", {key::CtrlF(1)}},
      {"Shift-F11 (rxvt)", "\x1b[23$", {key::ShiftF(11)}},
      {"Shift-F3 (Linux console F13)", "\x1b[25~", {key::ShiftF(3)}},
      {"Shift-F10 (Linux console F20)", "\x1b[34~", {key::ShiftF(10)}},
      {"Alt-F1 as Esc prefix", "\x1b\x1bOP", {key::AltF(1)}},
      {"Alt-Up as Esc prefix", "\x1b\x1b[A", {key::Up}},
      // Keypad in application mode.
      {"keypad plus", "\x1bOk", {key::KeypadPlus}},
      {"keypad minus", "\x1bOm", {key::KeypadMinus}},
      {"keypad star", "\x1bOj", {key::KeypadStar}},
      {"keypad Enter", "\x1bOM", {key::Enter}},
      {"Shift-keypad plus", "\x1bO2k", {key::ShiftKeypadPlus}},
      {"Shift-keypad minus", "\x1b[1;2m", {key::ShiftKeypadMinus}},
      {"keypad digits and point", "\x1bOp\x1bOy\x1bOn", {'0', '9', '.'}},
      // Modified keys reported by character.
      {"Ctrl-Enter (modifyOtherKeys)", "\x1b[27;5;13~", {key::CtrlEnter}},
      {"Shift-Enter (modifyOtherKeys)", "\x1b[27;2;13~", {key::ShiftEnter}},
      {"Shift-Esc (modifyOtherKeys)", "\x1b[27;2;27~", {key::ShiftEsc}},
      {"Ctrl-Esc (modifyOtherKeys)", "\x1b[27;5;27~", {key::CtrlEsc}},
      {"Shift-Space (modifyOtherKeys)", "\x1b[27;2;32~", {key::ShiftSpace}},
      {"Ctrl-Space (modifyOtherKeys)", "\x1b[27;5;32~", {key::CtrlSpace}},
      {"Shift-Backspace (modifyOtherKeys)", "\x1b[27;2;127~", {key::ShiftBackspace}},
      {"Shift-Tab (modifyOtherKeys)", "\x1b[27;2;9~", {key::ShiftTab}},
      {"Ctrl-Shift-Enter (modifyOtherKeys) counts as Ctrl-Enter",
       "\x1b[27;6;13~",
       {key::CtrlEnter}},
      {"Ctrl-C (modifyOtherKeys level 2)", "\x1b[27;5;99~", {key::Ctrl('C')}},
      {"Alt-t (modifyOtherKeys level 2)", "\x1b[27;3;116~", {key::Alt('T')}},
      {"Ctrl-Enter (CSI u)", "\x1b[13;5u", {key::CtrlEnter}},
      {"Shift-Enter (CSI u)", "\x1b[13;2u", {key::ShiftEnter}},
      {"Esc (CSI u)", "\x1b[27u", {key::Esc}},
      {"Ctrl-Backspace (CSI u)", "\x1b[127;5u", {key::CtrlBackspace}},
      {"Alt-t (CSI u)", "\x1b[116;3u", {key::Alt('T')}},
      {"Ctrl-A (CSI u)", "\x1b[97;5u", {key::Ctrl('A')}},
      {"Alt-A (CSI u)", "\x1b[97;3u", {key::Alt('A')}},
      {"Shift-a (CSI u)", "\x1b[97;2u", {'A'}},
      // Mixed streams and noise.
      {"keys in a row", "ab\x1b[Ac\x1bOk", {'a', 'b', key::Up, 'c', key::KeypadPlus}},
      {"unknown tilde key swallowed", "\x1b[99~x", {'x'}},
      {"device attributes reply swallowed", "\x1b[?1;2cx", {'x'}},
      {"focus report swallowed", "\x1b[Ix", {'x'}},
      {"sequence with intermediate swallowed", "\x1b[2 qx", {'x'}},
      // A paste is text, its line breaks and tabs too; an escape inside it is no key.
      {"bracketed paste is pasted text",
       "\x1b[200~hi\r\n\tx\x1b[201~y",
       {Pasted('h'), Pasted('i'), Pasted('\r'), Pasted('\n'), Pasted('\t'), Pasted('x'), 'y'}},
      {"pasted accented letter", "\x1b[200~\xC3\xA9\x1b[201~", {Pasted(0x82)}},
      {"pasted escape sequence is no key",
       "\x1b[200~a\x1b[Ab\x1b[201~",
       {Pasted('a'), Pasted('['), Pasted('A'), Pasted('b')}},
      {"pasted euro sign is refused", "\x1b[200~\xE2\x82\xAC\x1b[201~", {kRefused}},
      {"stray paste end swallowed", "\x1b[201~q", {'q'}},
      // The terminal's strings are swallowed whole, never Esc and typing.
      {"late colour reply (OSC ended by BEL)", "\x1b]11;rgb:0000/0000/0000\x07x", {'x'}},
      {"OSC ended by ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\x", {'x'}},
      {"DCS reply", "\x1bP1$r0m\x1b\\x", {'x'}},
      {"empty DCS", "\x1bP\x1b\\x", {'x'}},
      {"APC string", "\x1b_Gi=1;OK\x1b\\x", {'x'}},
      {"PM string", "\x1b^private\x1b\\x", {'x'}},
      {"stray ST", "\x1b\\x", {'x'}},
      {"long OSC (clipboard reply)", "\x1b]52;c;" + std::string(5000, 'Q') + "\x07x", {'x'}},
      {"OSC with UTF-8 text", "\x1b]2;Caf\xC3\xA9\x07x", {'x'}},
      {"string cancelled by CAN", "\x1b]11;rgb\x18x", {'x'}},
      {"string cut short by a key", "\x1b]11;rg\rx", {key::Enter, 'x'}},
      {"string ended by the next sequence", "\x1b]0;title\x1b[A", {key::Up}},
      {"Alt-P then Enter", "\x1bP\r", {key::Alt('P'), key::Enter}},
      {"Alt-P then Alt-x", "\x1bP\x1bx", {key::Alt('P'), key::Alt('X')}},
      {"malformed sequence then Ctrl-A", "\x1b[1;\x01", {key::Ctrl('A')}},
      {"overlong sequence swallowed", "\x1b[" + std::string(100, '1') + "~x", {'x'}},
      // A stray byte ends an overlong sequence however its bytes were split between reads.
      {"overlong sequence ended by a stray byte",
       "\x1b[" + std::string(70, '1') + " 5q",
       {'5', 'q'}},
      {"overlong single-shift sequence swallowed", "\x1bO" + std::string(100, '6') + "Px", {'x'}},
      {"overlong single-shift digits ended by a stray byte",
       "\x1bO" + std::string(70, '5') + "/0",
       {'/', '0'}},
      {"overlong intermediates ended by a stray byte",
       "\x1b[" + std::string(70, '\'') + "<x",
       {'<', 'x'}},
      {"cut-off sequence is dropped, not typed", "\x1b[1;5", {}},
      {"cut-off single-shift sequence is dropped", "\x1bO5", {}},
      {"cut-off mouse report is dropped", "\x1b[M !", {}},
  };
  return cases;
}

TEST(InputDecoderKeys, EachByteStringGivesItsKeys) {
  for (const KeyCase& c : KeyCases()) {
    EXPECT_EQ(Keys(DecodeAll(c.bytes)), c.keys) << c.name;
  }
}

// A terminal may deliver a sequence in pieces (a slow line, a full read buffer). Cutting each
// case at every point and feeding the pieces as they come gives the same keys, as long as the
// Esc wait does not run out between them.
TEST(InputDecoderKeys, PiecesGiveTheSameKeysAsTheWhole) {
  for (const KeyCase& c : KeyCases()) {
    // The cut runs from 1 to size - 1, so neither piece is empty, and cases of a single byte are
    // not cut at all.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      InputDecoder decoder;
      std::vector<InputEvent> events;
      std::string pending = c.bytes.substr(0, cut);
      // Decode returns how many bytes it used, and the caller must keep the others and offer them
      // again in front of the next piece. For "\x1b[A" cut at 1, nothing is used at first, pending
      // stays "\x1b", and the second call sees the whole sequence. The decoder is the same one
      // throughout, so whatever it remembers between calls is tested too.
      pending.erase(0, decoder.Decode(pending, false, events));
      pending += c.bytes.substr(cut);
      pending.erase(0, decoder.Decode(pending, false, events));
      // Only this call, with the wait over, settles a tail that could still grow, such as the two
      // Escs or Alt-Shift-O alone.
      decoder.Decode(pending, true, events);
      EXPECT_EQ(Keys(events), c.keys) << c.name << " cut at " << cut;
    }
  }
}

TEST(InputDecoderKeys, IncompleteSequencesWaitForMoreBytes) {
  const char* incomplete[] = {"\x1b",     "\x1b[",    "\x1b[1;5", "\x1bO", "\x1b[<0;10",
                              "\x1b[M !", "\xE2\x96", "\x1b\x1b", "\x1b[["};
  for (const char* bytes : incomplete) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    // A return of 0 tells the caller to hold on to all the bytes. "\x1b[M !" waits because this
    // form of mouse report has three bytes after the M and only two are there. The message skips
    // the first byte so that a raw ESC is not written to the terminal running the test.
    EXPECT_EQ(decoder.Decode(bytes, false, events), 0u) << "waits on " << bytes + 1;
    EXPECT_TRUE(events.empty());
  }
  // Keys before the incomplete tail are delivered at once.
  InputDecoder decoder;
  std::vector<InputEvent> events;
  // Two bytes are used for 'a' and 'b'; the four bytes of "\x1b[1;" stay with the caller.
  EXPECT_EQ(decoder.Decode("ab\x1b[1;", false, events), 2u);
  EXPECT_EQ(Keys(events), (std::vector<int>{'a', 'b'}));
}

TEST(InputDecoderOptions, TerminalKeysAndBackspaceAndLatin1) {
  DecoderOptions linux_console;
  // The terminal's own table comes before the general reading: ESC Tab would otherwise be two
  // keys. Its result may be a plain character as well as a special key, as the '5' shows.
  linux_console.terminal_keys = {{"\x1b\t", key::ShiftTab}, {"\x1b[G", '5'}};
  EXPECT_EQ(Keys(DecodeAll("\x1b\t\x1b[G", linux_console)), (std::vector<int>{key::ShiftTab, '5'}));
  EXPECT_EQ(Keys(DecodeAll("\x1b\t")), (std::vector<int>{key::Esc, key::Tab}))
      << "without the terminal's table, ESC Tab is two keys";

  DecoderOptions ctrl_h;
  // Without this option 0x08 is Ctrl-Backspace, as the key table has it; with it, both 0x08 and
  // DEL are Backspace.
  ctrl_h.ctrl_h_is_backspace = true;
  EXPECT_EQ(Keys(DecodeAll("\x08\x7f", ctrl_h)),
            (std::vector<int>{key::Backspace, key::Backspace}));

  DecoderOptions latin1;
  // Each byte is taken as one Latin-1 character and then looked up in the code page: 0xE9 is e
  // acute, code 0x82, and 0xA3 is the pound sign, code 0x9C. 0xA4 is a valid character without a
  // code there, so it gives a refusal and is not dropped silently.
  latin1.high_bytes = HighBytes::kCharacters;
  EXPECT_EQ(Keys(DecodeAll("\xE9\xA3", latin1)), (std::vector<int>{0x82, 0x9C}));
  EXPECT_EQ(Keys(DecodeAll("\xA4", latin1)), (std::vector<int>{kRefused})) << "currency sign";

  DecoderOptions printable_strings_ignored;
  // Table entries that begin with a printable character must have no effect, or typing "ab" would
  // press F1.
  printable_strings_ignored.terminal_keys = {{"ab", key::F(1)}, {"x", key::F(2)}};
  EXPECT_EQ(Keys(DecodeAll("abx", printable_strings_ignored)), (std::vector<int>{'a', 'b', 'x'}));
}

// What a byte with the top bit set is depends on the locale: in UTF-8 a part of a character, in
// an 8-bit set a character, in the 7-bit C locale the meta bit of an Alt key (xterm without
// metaSendsEscape sends Alt-T as 0xF4).
TEST(InputDecoderHighBytes, TheLocaleDecidesBetweenCharacterAndAlt) {
  struct Case {
    const char* name;
    HighBytes high_bytes;
    std::string bytes;
    std::vector<int> keys;
  };
  // In the meta form the top bit is taken off to find the key: 0xF4 - 0x80 is 0x74, 't', so Alt-T.
  // 0xB1 becomes '1', which has no Alt code, and is dropped without disturbing the 'x' after it.
  // Inside a paste there are no Alt keys, so the same setting reads 0xE4 as the Latin-1 letter
  // with code 0x84.
  const Case cases[] = {
      {"8-bit meta: Alt-T", HighBytes::kMeta, "\xF4", {key::Alt('T')}},
      {"8-bit meta: Alt-a and Alt-P", HighBytes::kMeta, "\xE1\xD0", {key::Alt('A'), key::Alt('P')}},
      {"8-bit meta: Alt with a digit has no code", HighBytes::kMeta, "\xB1x", {'x'}},
      {"8-bit meta: Esc-prefixed Alt still works", HighBytes::kMeta, "\x1bt", {key::Alt('T')}},
      {"Latin-1: the same byte is a letter", HighBytes::kCharacters, "\xF4", {0x93}},
      {"UTF-8: o circumflex is a letter, not Alt-T", HighBytes::kUtf8, "\xC3\xB4", {0x93}},
      {"UTF-8: a lone 0xF4 is no character", HighBytes::kUtf8, "\xF4x", {'x'}},
      // Where Alt sends Esc (the C locale with xterm's metaSendsEscape), xterm's high bytes are
      // Latin-1 letters: a-umlaut, n-tilde, o-circumflex are typed, never Alt-D, Alt-Q, Alt-T.
      {"Latin-1 letters that were Alt keys",
       HighBytes::kCharacters,
       "\xE4\xF1\xF4",
       {0x84, 0xA4, 0x93}},
      {"a pasted Latin-1 letter in the 8-bit meta form is a letter",
       HighBytes::kMeta,
       "\x1b[200~\xE4\x1b[201~",
       {Pasted(0x84)}},
  };
  for (const Case& c : cases) {
    DecoderOptions options;
    options.high_bytes = c.high_bytes;
    EXPECT_EQ(Keys(DecodeAll(c.bytes, options)), c.keys) << c.name;
  }
}

// In another 8-bit set a byte is the letter of that set, not the Latin-1 one of the same number.
TEST(InputDecoderHighBytes, EachByteIsTheLetterOfTheLocalesOwnSet) {
  DecoderOptions latin9;
  latin9.high_bytes = HighBytes::kCharacters;
  // The set is indexed from 0x80, so 0xBD is entry 0x3D. Entries left alone keep their Latin-1
  // meaning, which is why 0xE9 still gives 0x82 below.
  latin9.eight_bit_set[0xBD - 0x80] = U'\u0153';  // oe ligature, where Latin-1 has one half
  latin9.eight_bit_set[0xA4 - 0x80] = U'\u20AC';  // euro sign, where Latin-1 has the currency sign
  EXPECT_EQ(Keys(DecodeAll("\xBDuvre\xE9", latin9)),
            (std::vector<int>{kRefused, 'u', 'v', 'r', 'e', 0x82}))
      << "the code page has no oe: refused, never the half sign";
  EXPECT_EQ(Keys(DecodeAll("\xA4", latin9)), (std::vector<int>{kRefused}));

  DecoderOptions latin2;
  latin2.high_bytes = HighBytes::kCharacters;
  latin2.eight_bit_set[0xE8 - 0x80] = U'\u010D';  // c caron, where Latin-1 has e grave
  latin2.eight_bit_set[0xE9 - 0x80] = U'\u00E9';
  // Zero differs from a character the code page lacks: this byte gives no event at all, while
  // 0xE8, set to c caron, gives a refusal.
  latin2.eight_bit_set[0xA0 - 0x80] = 0;  // no character at all
  EXPECT_EQ(Keys(DecodeAll("\xE8"
                           "e\xE9\xA0x",
                           latin2)),
            (std::vector<int>{kRefused, 'e', 0x82, 'x'}));
}

// The application keypad's digit keys on a terminal that sends them whatever NumLock says (the
// Linux console): digits with NumLock on, the cursor keys printed on them with it off.
TEST(InputDecoderKeypad, DigitKeysFollowNumLockWhereTheTerminalAsks) {
  bool num_lock = true;
  DecoderOptions options;
  // The lambda holds a reference, so the copies of the options made by DecodeAll all see the later
  // change of num_lock. The decoder has to ask while it decodes; an answer saved when the options
  // were built would keep giving digits.
  options.keypad_types_digits = [&num_lock] { return num_lock; };
  const std::string keypad = "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOn";
  EXPECT_EQ(Keys(DecodeAll(keypad, options)),
            (std::vector<int>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.'}));
  num_lock = false;
  // The eleven sequences give ten keys, because the one for the 5 (ESC O u) has no cursor key on
  // it and produces nothing with NumLock off.
  EXPECT_EQ(Keys(DecodeAll(keypad, options)),
            (std::vector<int>{key::Ins, key::End, key::Down, key::PgDn, key::Left, key::Right,
                              key::Home, key::Up, key::PgUp, key::Del}));
  EXPECT_EQ(Keys(DecodeAll("\x1bOk\x1bOm\x1bOj\x1bOM", options)),
            (std::vector<int>{key::KeypadPlus, key::KeypadMinus, key::KeypadStar, key::Enter}))
      << "the other keypad keys do not depend on NumLock";
}

// A key's bytes arriving with gaps, as over a slow line: each piece comes that many
// milliseconds after the one before; the decoder's clock is the test's.
struct GapPiece {
  int gap_ms;
  std::string bytes;
};

// escape_delay_ms is the wait the decoder starts with; some cases expect it to have grown by the
// time their last piece arrives.
struct SplitCase {
  const char* name;
  int escape_delay_ms;
  std::vector<GapPiece> pieces;
  std::vector<int> keys;
};

// Replays a case without sleeping: time moves only by adding gaps to now, so the result does not
// depend on how busy the machine is.
std::vector<int> FeedWithGaps(const SplitCase& c) {
  using Clock = TimedInputDecoder::Clock;
  TimedInputDecoder decoder(InputDecoder(), std::chrono::milliseconds(c.escape_delay_ms));
  std::vector<InputEvent> events;
  Clock::time_point now{};
  // The backend wakes at each deadline that falls before the next bytes arrive.
  auto run_until = [&](Clock::time_point until) {
    // The deadline is asked for again after each expiry, since one expiry may set another. Expire
    // gets the deadline itself and not the arrival time, as if the caller had woken exactly then.
    // A deadline that falls at the same moment as the next bytes is expired first.
    while (std::optional<Clock::time_point> due = decoder.Deadline()) {
      if (*due > until) break;
      decoder.Expire(*due, events);
    }
  };
  for (const GapPiece& piece : c.pieces) {
    now += std::chrono::milliseconds(piece.gap_ms);
    // Must come before Feed: with a 75 ms wait and "OA" 120 ms after the ESC, the expiry at 75 has
    // to deliver Esc before the decoder sees the late bytes. The other way round, the two pieces
    // would join into Up.
    run_until(now);
    decoder.Feed(piece.bytes, now, events);
  }
  // Ten simulated seconds, longer than any gap in the table, let the remaining waits run out, so a
  // key still held at the end is delivered too.
  run_until(now + std::chrono::seconds(10));
  return Keys(events);
}

// Separates a sequence's late rest from real typing. After Esc has been given up, bytes that
// continue a sequence are swallowed if they come soon, as "OA" does after 120 ms, but count as
// keys after 1500 ms or once another key has come between. A piece that already goes past the ESC,
// such as "\x1b[1;", never turns into Esc, and its rest is not typed either.
TEST(InputDecoderTiming, SplitSequencesWithGaps) {
  // The growing wait can be followed by the clock: ESC at 0 expires at 75, "[A" at 120 shows that
  // the line is slow, and a second ESC comes at 720. Its "[B" arrives 250 ms later, past the
  // original 75, and still gives Down, so the wait must have become longer than 250 ms by then.
  const std::vector<SplitCase> cases = {
      {"whole Up arrow", 75, {{0, "\x1bOA"}}, {key::Up}},
      {"Up split inside the Esc wait", 75, {{0, "\x1b"}, {40, "OA"}}, {key::Up}},
      {"Up split longer than the wait: Esc, and the rest is not typed",
       75,
       {{0, "\x1b"}, {120, "OA"}},
       {key::Esc}},
      {"the same split in a remote session's longer wait",
       300,
       {{0, "\x1b"}, {120, "OA"}},
       {key::Up}},
      {"Down in normal cursor mode, late", 75, {{0, "\x1b"}, {120, "[B"}}, {key::Esc}},
      {"Ctrl-Right, late", 75, {{0, "\x1b"}, {120, "[1;5C"}}, {key::Esc}},
      {"Ctrl-Right cut inside its parameters", 75, {{0, "\x1b[1;"}, {120, "5C"}}, {}},
      {"Ctrl-Right cut after its introducer", 75, {{0, "\x1b["}, {200, "1;5C"}}, {}},
      {"Ctrl-Enter report cut, then completed in time",
       75,
       {{0, "\x1b[27;5;1"}, {30, "3~"}},
       {key::CtrlEnter}},
      {"Ctrl-Enter report cut for good", 75, {{0, "\x1b[27;5;1"}, {100, "3~"}}, {}},
      {"a late mouse report is not typed", 75, {{0, "\x1b"}, {150, "[<0;10;5M"}}, {key::Esc}},
      {"a late X10 mouse report is not typed", 75, {{0, "\x1b"}, {150, "[M !!"}}, {key::Esc}},
      {"the late rest itself in two pieces",
       75,
       {{0, "\x1b"}, {120, "[1;"}, {20, "5C"}},
       {key::Esc}},
      {"Alt-Shift-O, and a late A after it is not typed",
       75,
       {{0, "\x1bO"}, {120, "A"}},
       {key::Alt('O')}},
      {"keys before and after a late rest",
       75,
       {{0, "ab\x1b"}, {120, "[Bc"}},
       {'a', 'b', key::Esc, 'c'}},
      {"Esc then a letter typed: the letter counts",
       75,
       {{0, "\x1b"}, {120, "x"}},
       {key::Esc, 'x'}},
      {"Esc then typing long after: everything counts",
       75,
       {{0, "\x1b"}, {1500, "OA"}},
       {key::Esc, 'O', 'A'}},
      {"a late rest only right after the cut: typed later it counts",
       75,
       {{0, "\x1b"}, {120, "x"}, {20, "[A"}},
       {key::Esc, 'x', '[', 'A'}},
      {"ESCDELAY 0: Esc at once, and a late arrow rest still swallowed",
       0,
       {{0, "\x1b"}, {5, "[A"}},
       {key::Esc}},
      // A slow link: once a sequence came in pieces the wait grows, and stays grown.
      {"after one late rest the wait has grown",
       75,
       {{0, "\x1b"}, {120, "[A"}, {600, "\x1b"}, {250, "[B"}},
       {key::Esc, key::Down}},
      {"a sequence split within the wait grows it too",
       75,
       {{0, "\x1b[1"}, {30, ";5C"}, {600, "\x1b"}, {250, "[A"}},
       {key::CtrlRight, key::Up}},
      {"a mouse report in many late pieces is never typed",
       75,
       {{0, "\x1b[<"}, {120, "0;1"}, {500, "0;5"}, {900, "M"}, {20, "x"}},
       {'x'}},
      {"an X10 mouse report in late pieces is never typed",
       75,
       {{0, "\x1b[M"}, {120, " "}, {500, "a"}, {900, "b"}, {20, "x"}},
       {'x'}},
      {"a UTF-8 letter split past the wait is completed",
       75,
       {{0, "Caf\xC3"}, {120, "\xA9"}, {10, "!"}},
       {'C', 'a', 'f', 0x82, '!'}},
      {"a three-byte character in late pieces",
       75,
       {{0, "\xE2"}, {120, "\x96"}, {500, "\x91"}},
       {0xB0}},
      {"a terminal string in pieces far apart",
       75,
       {{0, "\x1b]11;rgb:00"}, {200, "00/0000/0000"}, {200, "\x07"}, {10, "x"}},
       {'x'}},
      {"a string whose end never comes ends after a silence",
       75,
       {{0, "\x1b]11;rgb"}, {1500, "x"}},
       {'x'}},
      {"a paste's end cut off by the wait: nothing of it is typed",
       75,
       {{0, "\x1b[200~ab\x1b[20"}, {200, "1~x"}},
       {Pasted('a'), Pasted('b'), 'x'}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(FeedWithGaps(c), c.keys) << c.name;
  }
}

struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<MouseEvent> events;
};

bool SameMouse(const MouseEvent& a, const MouseEvent& b) {
  return a.action == b.action && a.button == b.button && a.row == b.row && a.column == b.column;
}

// Used only in failure messages. The action appears as its enum number, and everything that is not
// a mouse event prints as a key, refusals and pasted characters included.
std::string Describe(const std::vector<InputEvent>& events) {
  std::string text;
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Type::Mouse) {
      text += "mouse(" + std::to_string(static_cast<int>(e.mouse.action)) + "," +
              std::to_string(e.mouse.button) + "," + std::to_string(e.mouse.row) + "," +
              std::to_string(e.mouse.column) + ") ";
    } else {
      text += "key(" + std::to_string(e.key) + ") ";
    }
  }
  return text;
}

// Builds the old report form, in which each value is one byte raised by 32 to keep it clear of the
// control codes: button 2 at column 10, row 5 becomes the bytes 34, 42 and 37. A coordinate can't
// exceed 223, as 223 + 32 fills the byte.
std::string X10(int button_code, int column, int row) {
  return "\x1b[M" + Bytes({32 + button_code, 32 + column, 32 + row});
}

TEST(InputDecoderMouse, ReportsGiveMouseEvents) {
  // Reports give the column first, events the row first: "0;10;5" is row 5, column 10. In the
  // button code the low two bits are the button, 4 is Shift, 32 motion and 64 the wheel, so 35 is
  // motion with no button (-1) and 65 is wheel down. SGR marks a release with a small m. The other
  // two forms send code 3, which names no button, so the expected button is the one pressed
  // before.
  const std::vector<MouseCase> cases = {
      {"SGR left press", "\x1b[<0;10;5M", {{Action::Press, 0, 5, 10}}},
      {"SGR left release", "\x1b[<0;10;5m", {{Action::Release, 0, 5, 10}}},
      {"SGR middle and right press",
       "\x1b[<1;3;4M\x1b[<2;1;1M",
       {{Action::Press, 1, 4, 3}, {Action::Press, 2, 1, 1}}},
      {"SGR drag with the left button", "\x1b[<32;11;5M", {{Action::Move, 0, 5, 11}}},
      {"SGR motion without a button", "\x1b[<35;12;6M", {{Action::Move, -1, 6, 12}}},
      {"SGR wheel",
       "\x1b[<64;5;7M\x1b[<65;5;7M",
       {{Action::WheelUp, 0, 7, 5}, {Action::WheelDown, 0, 7, 5}}},
      {"SGR press with Shift held", "\x1b[<4;10;5M", {{Action::Press, 0, 5, 10}}},
      {"SGR far corner of a large terminal", "\x1b[<0;300;100M", {{Action::Press, 0, 100, 300}}},
      {"SGR sideways wheel ignored", "\x1b[<66;5;7M", {}},
      {"SGR zero coordinate ignored", "\x1b[<0;0;5M", {}},
      {"X10 press and release",
       X10(2, 10, 5) + X10(3, 11, 5),
       {{Action::Press, 2, 5, 10}, {Action::Release, 2, 5, 11}}},
      {"X10 drag", X10(32, 12, 6), {{Action::Move, 0, 6, 12}}},
      {"X10 wheel down", X10(65, 1, 1), {{Action::WheelDown, 0, 1, 1}}},
      {"urxvt press and release",
       "\x1b[32;10;5M\x1b[35;10;5M",
       {{Action::Press, 0, 5, 10}, {Action::Release, 0, 5, 10}}},
  };
  for (const MouseCase& c : cases) {
    std::vector<InputEvent> events = DecodeAll(c.bytes);
    // The counts are compared first, which keeps the index inside both lists; the loop ends at the
    // first difference.
    bool same = events.size() == c.events.size();
    for (size_t i = 0; same && i < events.size(); ++i) {
      same = events[i].type == InputEvent::Type::Mouse && SameMouse(events[i].mouse, c.events[i]);
    }
    EXPECT_TRUE(same) << c.name << ": got " << Describe(events);
  }
}

TEST(InputDecoderMouse, MouseReportsAmongKeys) {
  std::vector<InputEvent> events = DecodeAll("a\x1b[<0;2;3Mb\x1b[<0;2;3m\x1b[A");
  // ASSERT and not EXPECT, because the lines below index five events and must not run on a shorter
  // list.
  ASSERT_EQ(events.size(), 5u) << Describe(events);
  EXPECT_EQ(events[0].key, 'a');
  EXPECT_EQ(events[1].type, InputEvent::Type::Mouse);
  EXPECT_EQ(events[2].key, 'b');
  EXPECT_EQ(events[3].mouse.action, Action::Release);
  EXPECT_EQ(events[4].key, key::Up);
}

TEST(KeyModifiers, ParameterAndKeyForms) {
  struct Case {
    int parameter;
    int plain;
    int expected;
  };
  // The parameter is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl; 7 is Alt and Ctrl,
  // where Ctrl wins; 4 is Shift and Alt, where Alt wins. A parameter of 0 must count as no
  // modifier, although taking 1 from it would set every bit. A key without a modified form stays
  // itself, as Ctrl-Del gives Del.
  const Case cases[] = {
      {1, key::Home, key::Home},
      {5, key::Home, key::CtrlHome},
      {2, key::Tab, key::ShiftTab},
      {5, key::Enter, key::CtrlEnter},
      {2, key::Enter, key::ShiftEnter},
      {3, 'p', key::Alt('P')},
      {5, 'p', key::Ctrl('P')},
      {7, key::F(3), key::CtrlF(3)},
      {4, key::F(3), key::AltF(3)},
      {2, key::F(3), key::ShiftF(3)},
      {2, key::KeypadPlus, key::ShiftKeypadPlus},
      {5, key::Del, key::Del},
      {0, key::End, key::End},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithModifiers(c.plain, ModifiersFromParameter(c.parameter)), c.expected)
        << "parameter " << c.parameter << " key " << c.plain;
  }
}

}  // namespace
}  // namespace term
