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
  for (const char* term : {"xterm", "xterm-256color", "tmux-256color", "screen", "rxvt-unicode"}) {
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
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "rxvt-unicode"}) {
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

}  // namespace
}  // namespace term
