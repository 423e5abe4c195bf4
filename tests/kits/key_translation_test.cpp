// BIOS keystrokes of the hot-word table, what words resolve to, and the kit's key names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/kits/bios_keystroke.h"
#include "platform/kits/hot_words.h"
#include "platform/kits/kit_exchange.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

// Each case feeds KeyCodeFromBios one word with the scan code in its high byte and the character
// in its low byte. Either half alone is ambiguous: 0x0E08 and 0x2308 share character 8 yet mean
// Backspace and Ctrl-H, while 0x1C0D and 0x1C0A share scan code 0x1C yet mean Enter and
// Ctrl-Enter.
TEST(BiosKeystroke, TranslatesTheKeystrokesProgramsUse) {
  struct Case {
    uint16_t keystroke;
    int key;
  };
  const std::vector<Case> cases = {
      {9, 9},  // pseudo-keys stay
      {31, 31},
      {0x3B00, key::F(1)},
      {0x4400, key::F(10)},
      {0x8600, key::F(12)},
      {0x5E00, key::CtrlF(1)},
      {0x5400, key::ShiftF(1)},
      {0x8C00, key::AltF(12)},
      {0x1C0A, key::CtrlEnter},
      {0x1C0D, key::Enter},
      {0x011B, key::Esc},
      {0x4900, key::PgUp},
      {0x5100, key::PgDn},
      {0x372A, key::KeypadStar},
      {0x1205, key::Ctrl('E')},
      {0x1414, key::Ctrl('T')},
      {0x1E01, key::Ctrl('A')},
      {0x1615, key::Ctrl('U')},
      {0x2308, key::Ctrl('H')},  // Ctrl-H, not Backspace: the scan code is the H key's
      {0x0E08, key::Backspace},
      {0x0F09, key::Tab},
      {0x0F00, key::ShiftTab},
      {0x1900, key::Alt('P')},
      {0x1E00, key::Alt('A')},
      {0x2C00, key::Alt('Z')},
      {0x48E0, key::Up},
      {0x7300, key::CtrlLeft},
      {0x1E61, 'a'},
      {0x0000, 0},  // no key at all
      {0xFF00, 0},  // a scan code no keyboard has
  };
  for (const Case& c : cases) {
    // std::hex touches only this assertion's failure message, so a failing keystroke reads like
    // the literal in the case list.
    EXPECT_EQ(KeyCodeFromBios(c.keystroke), c.key) << std::hex << c.keystroke;
  }
}

// An entry takes nine bytes, seven for the word and two for the keystroke, so the fixture's 32
// entries fill 288 bytes.
TEST(HotWordBlock, ReadsEveryEntryOfTheProgramsTable) {
  const std::vector<HotWord> table = ReadHotWordBlock(kits_test::ProgramHotWords());
  // This has to be an ASSERT, because front() and table[28] below would read out of range on a
  // shorter table.
  ASSERT_EQ(table.size(), 32u);
  EXPECT_EQ(table.front().word, "ADD");
  EXPECT_EQ(table.front().key, key::PseudoAdd);
  // TAG_ALL fills all seven word bytes, which shows that a word with no padding blank does not run
  // on into its keystroke.
  EXPECT_EQ(table[28].word, "TAG_ALL");
  EXPECT_EQ(table[28].key, key::Ctrl('A'));
}

TEST(HotWordBlock, SkipsBlankWordsUnknownKeystrokesAndAShortTail) {
  // The low byte comes first, so 0x0A, 0x1C is keystroke 0x1C0A. The blank entry carries a valid
  // keystroke and BAD a valid word, so each is dropped for one reason only.
  std::vector<uint8_t> block = {'O', 'K', ' ', ' ', ' ', ' ', ' ', 0x0A, 0x1C,  // kept
                                ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0x0D, 0x1C,  // blank word
                                'B', 'A', 'D', ' ', ' ', ' ', ' ', 0x00, 0xFF,  // no such key
                                'x', 'y'};                                      // short tail
  const std::vector<HotWord> table = ReadHotWordBlock(block);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].word, "OK");
  EXPECT_EQ(table[0].key, key::CtrlEnter);
}

TEST(ResolveWord, TableWordsFunctionKeyWordsAndOtherWords) {
  const std::vector<HotWord> table = ReadHotWordBlock(kits_test::ProgramHotWords());
  struct Case {
    std::string word;
    int key;
    std::string hot_word;
  };
  // The table answers before the function-key rule: F3 is listed there with keystroke 4 and keeps
  // its own word. F9 is not listed, so it becomes F9_KEY, the name KeyName gives that key. F0 and
  // F13 lie outside 1 to 12 and pass through unchanged, and the longest word is cut to 20
  // characters.
  const std::vector<Case> cases = {
      {"ADD", key::PseudoAdd, "ADD"},
      {"CHANGE", key::PseudoChange, "CHANGE"},
      {"OK", key::CtrlEnter, "OK"},
      {"SELECT", key::Enter, "SELECT"},
      {"CANCEL", key::PseudoExit, "CANCEL"},
      {"QUIT", key::PseudoQuit, "QUIT"},
      {"HELP", key::F(1), "HELP"},
      {"COPY", key::KeypadStar, "COPY"},
      {"F3", key::PseudoExit, "F3"},
      {"F4", key::PseudoLookup, "F4"},
      {"F9", key::PseudoHotWord, "F9_KEY"},
      {"F12", key::PseudoHotWord, "F12_KEY"},
      {"F0", key::PseudoHotWord, "F0"},
      {"F13", key::PseudoHotWord, "F13"},
      {"CATEGORY", key::PseudoHotWord, "CATEGORY"},
      {"NEXT MONTH", key::PseudoHotWord, "NEXT MONTH"},
      {"", key::PseudoHotWord, ""},
      {"A WORD LONGER THAN TWENTY", key::PseudoHotWord, "A WORD LONGER THAN T"},
  };
  for (const Case& c : cases) {
    const WordOutcome outcome = ResolveWord(table, c.word);
    EXPECT_EQ(outcome.key, c.key) << c.word;
    EXPECT_EQ(outcome.hot_word, c.hot_word) << c.word;
  }
}

TEST(KeyName, NamesFunctionKeysAndAltLetters) {
  struct Case {
    int key;
    std::string name;
  };
  // Keys without a name give an empty string, among them plain letters, Ctrl letters and Enter.
  const std::vector<Case> cases = {
      {key::F(1), "F1_KEY"},
      {key::F(9), "F9_KEY"},
      {key::F(12), "F12_KEY"},
      {key::CtrlF(1), "CTRL_F1"},
      {key::AltF(2), "ALT_F2"},
      {key::ShiftF(3), "SHIFT_F3"},
      {key::Alt('P'), "ALT_P"},
      {key::Alt('A'), "ALT_A"},
      {key::Alt('Z'), "ALT_Z"},
      {'p', ""},
      {key::Ctrl('P'), ""},
      {key::Enter, ""},
      {12, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.key;
}

TEST(DisplaySettings, ReadsTheBytesTheKitUses) {
  const DisplaySettings settings = ReadDisplaySettings(kits_test::ProgramDisplaySettings());
  EXPECT_EQ(settings.background_char, 0xB0);
  EXPECT_EQ(settings.background_attr, 0x07);
  EXPECT_EQ(settings.shadow_attr, 0x07);
  EXPECT_EQ(settings.track_char, 0xB1);
  EXPECT_EQ(settings.thumb_attr, 0x0F);
  // No byte of the fixture's block is 0x77, so this mask is not copied straight from it. Applied
  // to attribute 0x07 it gives 0x70, which swaps the two colours.
  EXPECT_EQ(settings.pointer_xor, 0x77);
  EXPECT_TRUE(settings.sound_on);
  std::vector<uint8_t> silent = kits_test::ProgramDisplaySettings();
  // Byte 15, counted from zero, is 1 in the fixture's block; clearing it alone turns the sound
  // off.
  silent[15] = 0;
  EXPECT_FALSE(ReadDisplaySettings(silent).sound_on);
}

}  // namespace
}  // namespace kits
