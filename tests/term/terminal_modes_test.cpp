// The modes a terminal is put in and how its high bytes are read, as plain functions of the
// terminal's name, description and locale.
#include "platform/term/ncurses/terminal_modes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/term/ncurses/terminal_profile.h"

namespace term {
namespace {

std::optional<std::string> XtermDescription(const char* name) {
  if (std::string(name) == "smkx") return "\x1b[?1h\x1b=";
  if (std::string(name) == "rmkx") return "\x1b[?1l\x1b>";
  return std::nullopt;
}

// Every private mode set (h) or saved (s) when the program starts is reset (l) or restored (r)
// when it gives the terminal back.
TEST(TerminalModes, EveryModeSwitchedOnIsSwitchedOffAgain) {
  for (const char* term :
       {"xterm", "xterm-256color", "tmux-256color", "screen", "rxvt-unicode", "mlterm"}) {
    const InputModes modes = InputModesFor(term, XtermDescription);
    const std::regex set_mode("\x1b\\[\\?([0-9]+)([hs])");
    for (std::sregex_iterator it(modes.on.begin(), modes.on.end(), set_mode), end; it != end;
         ++it) {
      const std::string number = (*it)[1];
      const bool saved = (*it)[2] == "s";
      const std::string back = "\x1b[?" + number + (saved ? "r" : "l");
      const bool reset_too =
          modes.off.find(back) != std::string::npos ||
          (!saved && modes.off.find("\x1b[?" + number + "r") != std::string::npos);
      EXPECT_TRUE(reset_too) << term << ": mode " << number << " stays on";
    }
  }
}

TEST(TerminalModes, BracketedPasteAndTheKeypadsOwnStrings) {
  for (const char* term :
       {"xterm-256color", "tmux-256color", "screen", "rxvt-unicode", "mlterm", "mlterm-256color"}) {
    const InputModes modes = InputModesFor(term, XtermDescription);
    EXPECT_TRUE(modes.bracketed_paste) << term;
    EXPECT_NE(modes.on.find("\x1b[?2004h"), std::string::npos) << term;
    EXPECT_NE(modes.off.find("\x1b[?2004l"), std::string::npos) << term;
  }
  const InputModes xterm = InputModesFor("xterm", XtermDescription);
  EXPECT_NE(xterm.on.find("\x1b[?1035s\x1b[?1035l"), std::string::npos)
      << "numLock off, so keypad * + - send their own strings";
  EXPECT_NE(xterm.off.find("\x1b[?1035r"), std::string::npos) << "and put back";
  EXPECT_TRUE(xterm.asks_attributes);
  EXPECT_TRUE(xterm.on.ends_with("\x1b[c"));
  for (const char* term : {"vt100", "linux"}) {
    const InputModes modes = InputModesFor(term, XtermDescription);
    EXPECT_FALSE(modes.bracketed_paste) << term;
    EXPECT_FALSE(modes.asks_attributes) << term;
    EXPECT_EQ(modes.on.find("\x1b[?2004"), std::string::npos) << term;
  }
}

// mlterm keeps Alt-T an Alt key and Ctrl-Enter a key of its own only when asked, as xterm does.
TEST(TerminalModes, MltermIsAskedForTheXtermKeyModes) {
  for (const char* term : {"mlterm", "mlterm-256color"}) {
    const InputModes modes = InputModesFor(term, XtermDescription);
    EXPECT_TRUE(modes.meta_sends_escape) << term;
    EXPECT_TRUE(modes.modified_keys) << term;
    EXPECT_NE(modes.on.find("\x1b[?1036h"), std::string::npos) << term;
    EXPECT_NE(modes.off.find("\x1b[?1036r"), std::string::npos) << term;
  }
}

TEST(TerminalHighBytes, TheCLocaleTypesLatin1WhereAltSendsEsc) {
  EXPECT_EQ(HighBytesOf("ANSI_X3.4-1968", true), HighBytes::kCharacters);
  EXPECT_EQ(HighBytesOf("ANSI_X3.4-1968", false), HighBytes::kMeta);
  EXPECT_EQ(HighBytesOf("UTF-8", true), HighBytes::kUtf8);
  EXPECT_EQ(EightBitSetOf("ANSI_X3.4-1968"), Latin1Set());
}

TEST(TerminalHighBytes, EightBitSetsComeFromTheLocalesOwnCharacterSet) {
  const EightBitSet latin9 = EightBitSetOf("ISO-8859-15");
  EXPECT_EQ(latin9[0xBD - 0x80], U'\u0153') << "oe";
  EXPECT_EQ(latin9[0xA4 - 0x80], U'\u20AC') << "euro sign";
  EXPECT_EQ(latin9[0xE9 - 0x80], U'\u00E9');
  const EightBitSet latin2 = EightBitSetOf("ISO-8859-2");
  EXPECT_EQ(latin2[0xE8 - 0x80], U'\u010D') << "c caron";
  EXPECT_EQ(EightBitSetOf("ISO-8859-1"), Latin1Set());
  EXPECT_EQ(EightBitSetOf("NO-SUCH-SET"), Latin1Set());
}

// Accented letters are drawn as themselves where the locale's 8-bit set has them; the rest keep
// their ASCII or line-drawing stand-ins.
TEST(TerminalHighBytes, TheScreensLettersAsTheLocalesOwnBytes) {
  struct Case {
    const char* codeset;
    uint8_t screen_code;
    uint8_t byte;  // 0: none, the stand-in is drawn
  };
  const Case cases[] = {
      {"ISO-8859-1", 0x82, 0xE9},                                   // e acute
      {"ISO-8859-1", 0x81, 0xFC},                                   // u diaeresis
      {"ISO-8859-1", 0xA4, 0xF1},                                   // n tilde
      {"ISO-8859-1", 0x90, 0xC9},                                   // E acute
      {"ISO-8859-1", 0xAB, 0xBD},                                   // one half
      {"ISO-8859-15", 0xAB, 0x00},                                  // where ISO-8859-15 has oe
      {"ISO-8859-15", 0x82, 0xE9},    {"ISO-8859-15", 0x9C, 0xA3},  // pound sign
      {"ISO-8859-1", 0xC4, 0x00},  // a frame line: the line-drawing set
      {"ISO-8859-1", 0xFF, 0x00},  // the no-break space: a blank
      {"ISO-8859-1", 0xE0, 0x00},  // alpha, which Latin-1 lacks
      {"ANSI_X3.4-1968", 0x82, 0x00}, {"UTF-8", 0x82, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleBytesOf(c.codeset)[c.screen_code], c.byte)
        << c.codeset << " code " << static_cast<int>(c.screen_code);
  }
}

}  // namespace
}  // namespace term
