// What terminals send beyond plain keys, in a real terminal: a paste of several lines, the
// bytes of an 8-bit terminal in the C locale, and keys that a slow link delivers in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

// The tape form's title field, inside the label preview.
constexpr int kTitleRow = 7, kTitleColumn = 42, kTitleWidth = 35;

std::string Csv(long date, const std::string& rest) { return std::to_string(date) + "," + rest; }

class E2eTerminalInput : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"}});
  }
  const std::string seeded_row_ =
      Csv(DayNumber(1993, 4, 5), "7:00pm,Jones,Easter Sunrise,Youth,1,2");
};

// Nine pasted lines are text for the field under the cursor: their line breaks never complete
// the field, save the form or reach the main screen (where Enter opens a Change form).
TEST_F(E2eTerminalInput, APasteOfNineLinesLandsInTheFieldAndIsCutWhereItDoesNotFit) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Enter the label's title")) << session->Describe();
  ASSERT_EQ(session->PaneFormat("#{window_bell_flag}"), "0");
  std::string lines;
  for (int line = 1; line <= 9; ++line) lines += "Line " + std::to_string(line) + "\n";
  session->Paste(lines);
  // Seven characters a line with its break as a blank: five lines fill the 35 places.
  ASSERT_TRUE(
      session->WaitForTextAt(kTitleRow, kTitleColumn, "Line 1 Line 2 Line 3 Line 4 Line 5 "))
      << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->PaneFormat("#{window_bell_flag}") == "1";
  })) << "no chirp for the cut";
  EXPECT_EQ(session->Screen().find("Line 6"), std::string::npos) << session->Describe();
  EXPECT_NE(session->Screen().find("Label will be Added"), std::string::npos)
      << session->Describe();
  EXPECT_NE(session->Screen().find("Enter the label's title"), std::string::npos)
      << "a line break moved on to the next field. " << session->Describe();
  // The next Enter is the user's own: it moves to the speaker, with the title as pasted.
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the speaker's name")) << session->Describe();
  EXPECT_EQ(session->TextAt(kTitleRow, kTitleColumn, kTitleWidth),
            "Line 1 Line 2 Line 3 Line 4 Line 5 ");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
  EXPECT_EQ(ExportRows("TAPES.DAT"), std::vector<std::string>{seeded_row_});
}

// In the C locale an 8-bit terminal sends a typed "ä" as the byte E4, which is also what Alt-D
// sends where Alt sets the top bit. The program has the terminal send Alt as Esc, so such a byte
// is a letter: "ä" is not Alt-D (the delete prompt, which the next Enter would answer), "ñ" not
// Alt-Q (quit), "ô" not Alt-T (the categories); in a field they are the letters.
TEST_F(E2eTerminalInput, LettersTypedInTheCLocaleAreLettersAndNeverAltCommands) {
  SeedOneTape();
  StartOptions options;
  options.environment["LANG"] = "C";
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->RawBytes("\xE4\xF1\xF4");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Label will be Changed")) << session->Describe();
  EXPECT_FALSE(session->ProgramEnded());
  EXPECT_EQ(session->Screen().find("Category will be"), std::string::npos) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT"), std::vector<std::string>{seeded_row_});
  session->Key("End");
  session->RawBytes(" Caf\xE9 M\xFCller \xF1\xF4\xE4");
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Label will be Changed")) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            std::vector<std::string>{Csv(
                DayNumber(1993, 4, 5),
                "7:00pm,Jones,Easter Sunrise Caf\u00e9 M\u00fcller \u00f1\u00f4\u00e4,Youth,1,2")});
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

// Every byte the terminal sends reaches the program cut into pieces of 1 to 3 bytes, 0 to
// 250 ms apart (a relay with a seed, between tmux and the program). Cursor and function keys
// stay keys (none turns into Esc, which would quit, or into typed text), and accented letters
// whose bytes came apart are typed whole. Each step waits for the screen it leads to.
class E2eSlowLink : public E2eTerminalInput, public ::testing::WithParamInterface<unsigned> {};

TEST_P(E2eSlowLink, KeysComeInPiecesAndTheTapeIsStoredExactly) {
  SeedOneTape();
  StartOptions options;
  options.slow_link_seed = GetParam();
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("Down");
  session->Key("Up");
  session->Key("End");
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Enter the label's title")) << session->Describe();
  session->Type("Caf\u00e9 M\u00fcller \u00f1");
  ASSERT_TRUE(session->WaitForTextAt(kTitleRow, kTitleColumn, "Caf\u00e9 M\u00fcller \u00f1 "))
      << session->Describe();
  for (const char* key : {"Left", "Home", "Right", "End"}) session->Key(key);
  session->Key("Enter");
  ASSERT_TRUE(AnswerPrompts(*session, {{"Enter the speaker's name", "Jones"},
                                       {"Enter the service date", "040593"},
                                       {"Enter the tape number in a set", ""},
                                       {"Enter the total tapes in a set", ""},
                                       {"Enter the label's category", "Youth"},
                                       {"Enter the service time", "7:00pm"}}));
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  EXPECT_FALSE(session->ProgramEnded()) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            (std::vector<std::string>{
                seeded_row_,
                Csv(DayNumber(1993, 4, 5), "7:00pm,Jones,Caf\u00e9 M\u00fcller \u00f1,Youth,,")}));
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eSlowLink, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace e2e
