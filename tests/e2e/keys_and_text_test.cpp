// Keys and text at the terminal's edges, as users meet them: a terminal the programs cannot use,
// typed characters outside the PC character set, the copy key for keyboards without a keypad,
// and the first start in a locale where no floating arrow can be drawn.
#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eKeysAndText : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"}});
  }
};

// Without a usable terminal both programs say why and what to do, touch nothing, and end with
// the same status.
TEST_F(E2eKeysAndText, NoUsableTerminalIsRefusedAlikeByBothPrograms) {
  struct Case {
    const char* term;
    const char* says;
  };
  const Case cases[] = {
      {"dumb", "cannot show a full screen"},
      {"", "The terminal type is not set"},
      {"no-such-terminal", "ncurses-term"},
  };
  for (const char* program : {"sermora", "deckrung"}) {
    for (const Case& c : cases) {
      StartOptions options;
      options.environment["TERM"] = c.term;
      auto session = Start(program, options);
      ASSERT_TRUE(session->WaitForProgramEnd()) << program << " " << c.term << session->Describe();
      EXPECT_EQ(session->ExitStatus(), 2) << program << " TERM=" << c.term;
      EXPECT_TRUE(session->WaitFor(c.says)) << program << " TERM=" << c.term << session->Describe();
      EXPECT_TRUE(session->WaitFor("TERM=xterm-256color")) << session->Describe();
    }
  }
  EXPECT_FALSE(Exists("TAPES.DAT")) << "nothing was opened";
  EXPECT_FALSE(Exists("RWSETUP.DAT"));
}

// Accented letters typed in UTF-8 are taken as their PC characters; the euro sign, which the
// character set has not, is refused with the chirp (the terminal's bell) and not taken.
TEST_F(E2eKeysAndText, ACharacterThePcSetCannotHoldIsRefusedWithTheChirp) {
  auto session = StartSermora();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Enter the label's title")) << session->Describe();
  ASSERT_EQ(session->PaneFormat("#{window_bell_flag}"), "0");
  session->Type("Jos\u20ac\u00e9 ");
  ASSERT_TRUE(session->WaitFor("Jos\u00e9 ")) << session->Describe();
  EXPECT_EQ(session->Screen().find("\u20ac"), std::string::npos) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->PaneFormat("#{window_bell_flag}") == "1";
  })) << "no chirp for the refused character";
  session->Key("Escape");
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

// Ctrl-C is keypad * for keyboards without a keypad: the form opens with a copy of the tape.
TEST_F(E2eKeysAndText, CtrlCAddsACopyOfTheHighlightedTape) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("C-c");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  EXPECT_NE(session->Screen().find("Easter Sunrise"), std::string::npos) << session->Describe();
  session->Key("C-j");  // Ctrl-Enter as every terminal can send it: save the copy
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
  std::vector<std::string> rows = ExportRows("TAPES.DAT");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], rows[1]) << "the copy holds the same values";
}

// Ctrl-Enter itself, in tmux set up for modified keys: it saves the tape form at once, and
// Alt-T opens the categories.
TEST_F(E2eKeysAndText, CtrlEnterSavesAFormAndAltChoosesAMenuWordInTmuxWithExtendedKeys) {
  SeedOneTape();
  StartOptions options;
  options.extended_keys = true;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the label's title")) << session->Describe();
  session->Type("Easter Sunset");
  session->Key("C-Enter");
  ASSERT_TRUE(session->WaitFor("Easter Sunset")) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Enter the label's title")) << session->Describe();
  session->Key("M-t");
  ASSERT_TRUE(session->WaitFor("Change    Delete"))
      << "the category table: " << session->Describe();
  session->Key("Escape");
  session->Key("Escape");
  ExpectTerminalRestored(*session);
  std::vector<std::string> rows = ExportRows("TAPES.DAT");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("Easter Sunset"), std::string::npos) << rows[0];
}

// In a locale without UTF-8 no floating arrow can be drawn: the first start asks nothing about
// it, the pointer is the block, and the question waits for a start where it can be shown.
TEST_F(E2eKeysAndText, FirstStartWithoutUtf8AsksNothingAboutTheArrow) {
  StartOptions options;
  options.mouse_check_seen = false;
  options.environment["LANG"] = "C";
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  EXPECT_EQ(session->Screen().find("Some Monitors and Mice"), std::string::npos)
      << session->Describe();
  EXPECT_FALSE(Exists("CHECKAKA"));
  EXPECT_FALSE(Exists("NOAKAM"));
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

}  // namespace
}  // namespace e2e
