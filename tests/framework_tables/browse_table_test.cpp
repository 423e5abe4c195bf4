// The browse procedure driven by keys on the headless terminal over a real record file: page
// keys, steps at the ends, the update form's actions, the locator, select mode, other stations'
// changes and the empty-table prompt.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/browse_empty_prompt.h"
#include "framework/browse_functions.h"
#include "platform/control/help_context.h"
#include "platform/control/program_control.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/open_form.h"
#include "table_screen_fixture.h"

namespace browse_test {
namespace {

using BrowseTableTest = TableScreenTest;

// Keys and checks are queued in order first and nothing happens until RunTable plays them, so each
// Expect sees the screen as the keys queued before it left it. A page is 13 rows here, as
// kPageRows.
TEST_F(BrowseTableTest, FirstPageThenLastPageAndBack) {
  AddNames(300);
  // Counts the checks that ran. A check that was never reached would otherwise fail nothing, so
  // the total is compared after the run.
  int checks = 0;
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(0, kPageRows));
    EXPECT_EQ(BarRow(), 1);
    ++checks;
  });
  terminal.PushKey(key::CtrlPgDn);
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(300 - kPageRows, kPageRows));
    EXPECT_EQ(BarRow(), kPageRows);
    ++checks;
  });
  terminal.PushKey(key::PgUp);
  Expect([&] {
    // 300 - 2 x 13 = 274, so the page is names 274 to 286, ending just before the last page's
    // first row, 287.
    EXPECT_EQ(ShownRows(), Range(300 - 2 * kPageRows, kPageRows));
    ++checks;
  });
  terminal.PushKey(key::CtrlPgUp);
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(0, kPageRows));
    EXPECT_EQ(BarRow(), 1);
    ++checks;
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(checks, 4);
}

TEST_F(BrowseTableTest, TableStartThreeOpensOnTheLastPage) {
  AddNames(40);
  // A global that the table reads when it opens, so it must be set before RunTable. With 40 names
  // the last page is 27 to 39.
  framework::NEXT_TABLE_FILL = 3;
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(40 - kPageRows, kPageRows));
    EXPECT_EQ(Highlighted(), NameNumber(39));
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(framework::NEXT_TABLE_FILL, 0);  // reset once the table field was reached
}

// The boundary case: 13 records fill the page exactly, so PgDn finds no further record and must
// neither blank the page nor shift it.
TEST_F(BrowseTableTest, PageDownWithExactlyOnePageKeepsIt) {
  AddNames(kPageRows);
  terminal.PushKey(key::PgDn);
  Expect([&] { EXPECT_EQ(ShownRows(), Range(0, kPageRows)); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

// Both keys ask for a step past the last record, and only CtrlLeft, the mouse scroll key, may
// sound the edge beep.
TEST_F(BrowseTableTest, DownAtTheEndIsSilentButTheMouseScrollKeyBeeps) {
  AddNames(20);
  terminal.PushKey(key::CtrlPgDn);
  terminal.PushKey(key::Down);
  size_t beeps_after_down = 0;
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(20 - kPageRows, kPageRows));
    EXPECT_EQ(BarRow(), kPageRows);
    // Taken between the two keys, so that a beep can be put down to the right one; the total after
    // the run could not tell them apart.
    beeps_after_down = terminal.beeps().size();
  });
  terminal.PushKey(key::CtrlLeft);
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(beeps_after_down, 0u);
  // An ASSERT, because the next lines index beeps()[0], which must not be reached with an empty
  // list.
  ASSERT_EQ(terminal.beeps().size(), 1u);
  EXPECT_EQ(terminal.beeps()[0].frequency, framework::kEdgeBeepFrequency);
  EXPECT_EQ(terminal.beeps()[0].duration_ms, framework::kEdgeBeepDuration);
}

TEST_F(BrowseTableTest, StepsScrollAndMouseScrollKeysMoveTheBarInsideThePage) {
  AddNames(30);
  // The bar starts on row 1, so 12 presses bring it to row 13 without scrolling. The next press
  // scrolls the page by one to names 1 to 13.
  for (int i = 1; i < kPageRows; ++i) terminal.PushKey(key::Down);  // the bar to the last row
  terminal.PushKey(key::Down);                                      // one step beyond
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(1, kPageRows));
    EXPECT_EQ(Highlighted(), NameNumber(kPageRows));
  });
  terminal.PushKey(key::CtrlRight);  // mouse scroll up: the page moves back by one
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(0, kPageRows));
    // Only the page moved: the bar stays on row 13, which now shows NAME0012 instead of NAME0013.
    EXPECT_EQ(BarRow(), kPageRows);
  });
  terminal.PushKey(key::CtrlRight);  // at the start: the bar moves up instead
  Expect([&] { EXPECT_EQ(BarRow(), kPageRows - 1); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  // At the start of the key the scroll key still had a row to move the bar to, so it is no refused
  // step and makes no sound.
  EXPECT_TRUE(terminal.beeps().empty());
}

TEST_F(BrowseTableTest, DeleteOnRowFiveKeepsTheHighlightOnRowFive) {
  AddNames(50);
  // Four steps from row 1 put the bar on row 5, which is NAME0004 since the names count from 0.
  for (int i = 1; i < 5; ++i) terminal.PushKey(key::Down);
  // Stands in for the update form. The table has already read the highlighted record into the
  // file's buffer, so the form can delete it without looking it up.
  form = [&](framework::FormResult& result) {
    ASSERT_EQ(result.action, framework::kActionDelete);
    EXPECT_EQ(BufferName(), NameNumber(4));
    ASSERT_TRUE(names->Delete().ok());
    // Position 0 names no record to move to, so the table rebuilds the page where it was and keeps
    // the bar on its row.
    result = framework::FormResult{framework::kActionNone, 0};
  };
  terminal.PushKey(key::Del);
  Expect([&] {
    EXPECT_EQ(BarRow(), 5);
    EXPECT_EQ(Highlighted(), NameNumber(5));
    // Names 0 to 3 stay above the gap and 5 to 13 close it: 4 + 9 = 13 rows, with NAME0005 moved
    // up under the bar.
    std::vector<std::string> expected = Range(0, 4);
    for (const std::string& name : Range(5, kPageRows - 4)) expected.push_back(name);
    EXPECT_EQ(ShownRows(), expected);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_calls, 1);
}

// The changed record leaves its place in key order, so keeping the page where it was would lose it
// from view; the table goes to the record's new place instead.
TEST_F(BrowseTableTest, AChangeThatMovesTheKeyRebuildsAtThatRecord) {
  AddNames(50);
  terminal.PushKey(key::Down);
  terminal.PushKey(key::Down);
  form = [&](framework::FormResult& result) {
    ASSERT_EQ(result.action, framework::kActionChange);
    // NAME0002 becomes NAME0030X, which sorts between NAME0030 and NAME0031. More than a page of
    // records follows it, so the page can start with it on row 1.
    names->FieldAt(0).SetString("NAME0030X");
    ASSERT_TRUE(names->Put().ok());
    result = Written();
  };
  terminal.PushKey(key::Enter);
  Expect([&] {
    EXPECT_EQ(BarRow(), 1);
    std::vector<std::string> expected = {"NAME0030X"};
    for (const std::string& name : Range(31, kPageRows - 1)) expected.push_back(name);
    EXPECT_EQ(ShownRows(), expected);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_actions, std::vector<int16_t>{framework::kActionChange});
}

TEST_F(BrowseTableTest, AddAndCopyAddCallTheFormWithTheRightBufferAndShowTheNewRecord) {
  AddNames(30);
  std::vector<std::string> buffers;
  form = [&](framework::FormResult& result) {
    buffers.push_back(BufferName());
    // The first call writes NAME0020A and both later ones NAME0002B, so the third Add stores a
    // duplicate name and needs a key that accepts it.
    names->FieldAt(0).SetString(buffers.size() == 1 ? "NAME0020A" : "NAME0002B");
    ASSERT_TRUE(names->Add().ok());
    result = Written();
  };
  terminal.PushKey(key::Ins);
  Expect([&] {
    // Near the end: the last page, with the new record where it falls.
    EXPECT_EQ(Highlighted(), "NAME0020A");
    // After the first add, names 21 to 29 follow the new record, which makes 10 rows with it. The
    // page is filled up with 18, 19 and 20 on top, so the new record falls on row 4.
    EXPECT_EQ(BarRow(), 4);
  });
  terminal.PushKey(key::CtrlPgUp);
  terminal.PushKey(key::Down);
  terminal.PushKey(key::Down);
  terminal.PushKey(key::KeypadStar);  // copy of the highlighted record
  Expect([&] { EXPECT_EQ(Highlighted(), "NAME0002B"); });
  // The page starts at NAME0002B after the copy, so two steps up pass NAME0002 and reach NAME0001,
  // the record copied next.
  terminal.PushKey(key::Up);
  terminal.PushKey(key::Up);
  terminal.PushKey(framework::kCopyKey);  // the same without a keypad
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  // Ins hands the form a cleared buffer, while both copy keys hand it the highlighted record. The
  // action is the same add in all three calls, so only the buffer tells a copy from a new record.
  EXPECT_EQ(buffers, (std::vector<std::string>{"", NameNumber(2), NameNumber(1)}));
  EXPECT_EQ(form_actions, (std::vector<int16_t>{framework::kActionAdd, framework::kActionAdd,
                                                framework::kActionAdd}));
  EXPECT_EQ(cursor->Count(), 33);
}

TEST_F(BrowseTableTest, SwitchedOffActionsChirpAndCallNoForm) {
  AddNames(5);
  framework::BrowseTableSetup setup = TableSetup();
  // Three switches cover four keys: the copy key adds a record, so may_add governs it along with
  // Ins.
  setup.may_add = setup.may_change = setup.may_delete = false;
  for (int key : {key::Ins, key::Enter, key::Del, key::KeypadStar}) terminal.PushKey(key);
  terminal.PushKey(key::Esc);
  RunTable(setup);
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_calls, 0);
  EXPECT_EQ(terminal.beeps().size(), 4u);  // the kit's chirp, once for each refused key
}

TEST_F(BrowseTableTest, LocatorTypedFastJumpsOnceTypedSlowlyJumpsTwice) {
  // Picked so that "g" and "gr" stop at different records, Gamma and Grace, which shows how much
  // of the typed text a search used. The lower-case text also has to match the capitalised names.
  for (const char* name : {"Apple", "Fig", "Gamma", "Grace", "Grape", "Hay", "Zebra"}) {
    AddName(name);
  }
  // Fast: "gr" within the pause finds Grace.
  terminal.PushText("g");
  // Shorter than the locator's pause, so the "r" joins the "g" in one search. The waits of 400
  // outlast the pause and let the search run.
  terminal.PushWait(100);
  terminal.PushText("r");
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Highlighted(), "Grace");
    EXPECT_EQ(BarRow(), 4);  // a short key shows all of it, with the record highlighted
    EXPECT_EQ(terminal.ShownText(kWindowRow + 1, kWindowColumn + 3, 20),
              "gr" + std::string(18, ' '));
  });
  // Without this the next "g" would be added to "gr" and search for "grg".
  terminal.PushKey(key::Left);  // any other key clears the locator
  terminal.PushKey(key::CtrlPgUp);
  // Slow: "g" alone finds Gamma first, then "gr" finds Grace.
  terminal.PushText("g");
  terminal.PushWait(400);
  Expect([&] { EXPECT_EQ(Highlighted(), "Gamma"); });
  terminal.PushText("r");
  terminal.PushWait(400);
  Expect([&] { EXPECT_EQ(Highlighted(), "Grace"); });
  // Shortening the text searches again from what is left, so "gr" becomes "g" and the bar goes
  // back to Gamma.
  terminal.PushKey(key::Backspace);
  terminal.PushWait(400);
  Expect([&] { EXPECT_EQ(Highlighted(), "Gamma"); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(BrowseTableTest, AKeyPressedDuringTheLocatorPauseIsHandledAfterTheJump) {
  AddNames(60);
  terminal.PushText("NAME003");
  terminal.PushKey(key::Down);  // within the pause: ends the typing, then moves the bar
  terminal.PushKey(key::Down);
  terminal.PushWait(50);
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(30, kPageRows));
    // The jump puts NAME0030 on row 1 and the two steps then lead to row 3. Steps taken before the
    // jump would be lost, as the jump sets the bar anew.
    EXPECT_EQ(BarRow(), 3);
    EXPECT_EQ(Highlighted(), NameNumber(32));
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(BrowseTableTest, ARowClickedDuringTheLocatorPauseIsTakenAfterTheJump) {
  AddNames(60);
  terminal.PushText("NAME003");
  // Within the pause: the click ends the typing; the table jumps, then takes the click.
  terminal.PushClick(kTableTop + 4, kTableColumn + 4);
  terminal.PushWait(600);
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(30, kPageRows));
    // The click is on the fifth table row, which after the jump holds 30 + 4 = NAME0034. Taken
    // before the jump it would have meant NAME0004.
    EXPECT_EQ(BarRow(), 5);
    EXPECT_EQ(Highlighted(), NameNumber(34));
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

// No name is as high as "zz", so the search runs off the end of the key and settles on the last
// page, 27 to 39, with the bar on its last record.
TEST_F(BrowseTableTest, LocatorBeyondTheLastKeyShowsTheLastRecord) {
  AddNames(40);
  terminal.PushText("zz");
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(39));
    EXPECT_EQ(ShownRows(), Range(40 - kPageRows, kPageRows));
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(BrowseTableTest, SelectModeOpensAtTheBufferValueAndEnterPicksIt) {
  AddNames(60);
  // Select mode takes its starting place from the file's buffer, so the value must be set before
  // the table is run.
  names->ClearRecord();
  names->FieldAt(0).SetString("NAME0041");
  Expect([&] {
    EXPECT_EQ(BarRow(), 1);
    EXPECT_EQ(Highlighted(), NameNumber(41));
  });
  terminal.PushKey(key::Down);
  terminal.PushKey(key::Enter);
  const framework::FormResult picked = PickFromTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(picked.action, framework::kActionNone);
  // The pick comes back in two ways, as the record's position in the result and as the record
  // itself in the file's buffer. The action turns to none to tell the caller that the choice was
  // made.
  EXPECT_EQ(picked.position, positions[NameNumber(42)]);
  EXPECT_EQ(BufferName(), NameNumber(42));
  // Enter picks in this mode, so it must not open the update form for a change.
  EXPECT_EQ(form_calls, 0);
}

TEST_F(BrowseTableTest, SelectModeEscKeepsTheAction) {
  AddNames(10);
  names->ClearRecord();
  names->FieldAt(0).SetString("NAME00");  // only the beginning of a name
  // "NAME00" sorts before every full name that begins with it, so the first record not less than
  // it is NAME0000.
  Expect([&] { EXPECT_EQ(Highlighted(), NameNumber(0)); });
  terminal.PushKey(key::Esc);
  const framework::FormResult picked = PickFromTable(TableSetup());
  EXPECT_TRUE(left_normally);
  // The unchanged action together with position 0 tells the caller that nothing was picked.
  EXPECT_EQ(picked.action, framework::kActionSelect);
  EXPECT_EQ(picked.position, 0);
}

TEST_F(BrowseTableTest, RecordsAddedByAnotherStationAppearAtTheNextFill) {
  AddNames(20);
  // A second open of the same file plays the other station. Both opens have to be shared for the
  // two to work side by side.
  store::RecordFile station(folder.File("NAMES.DAT"), NamesDecl());
  ASSERT_TRUE(station.Open(store::Access::kShared).ok());
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(0, kPageRows));
    // Written while the first page is already on the screen, which goes on showing the old rows
    // until a key fills the page again.
    AddName("NAME0000A", &station);
    AddName("NAME0019A", &station);
  });
  terminal.PushKey(key::PgDn);
  Expect([&] {
    // Only 13 to 19 and NAME0019A follow the first page, 8 rows, so 8 to 12 are kept on top: 12
    // numbered names and the new one.
    std::vector<std::string> expected = Range(8, kPageRows - 1);
    expected.push_back("NAME0019A");
    EXPECT_EQ(ShownRows(), expected);
  });
  terminal.PushKey(key::CtrlPgUp);
  Expect([&] {
    // NAME0000A sorts before the rows PgDn went on from, so it comes into view only when the first
    // page is filled again.
    std::vector<std::string> expected = {"NAME0000", "NAME0000A"};
    for (const std::string& name : Range(1, kPageRows - 2)) expected.push_back(name);
    EXPECT_EQ(ShownRows(), expected);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(BrowseTableTest, ARowDeletedByAnotherStationIsNeitherChangedNorDeleted) {
  AddNames(20);
  store::RecordFile station(folder.File("NAMES.DAT"), NamesDecl());
  ASSERT_TRUE(station.Open(store::Access::kShared).ok());
  terminal.PushKey(key::Down);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(1));
    // The record goes after its row was drawn and before Enter is pressed, so the row on the
    // screen stands for a record that no longer exists.
    ASSERT_TRUE(station.Get(positions[NameNumber(1)]).ok());
    ASSERT_TRUE(station.Delete().ok());
  });
  terminal.PushKey(key::Enter);
  Expect([&] {
    // Enter reads the record again before acting, finds it gone and rebuilds the page instead of
    // calling the form. The bar stays on row 2, where NAME0002 has moved up.
    EXPECT_EQ(Highlighted(), NameNumber(2));
    std::vector<std::string> expected = {NameNumber(0)};
    for (const std::string& name : Range(2, kPageRows - 1)) expected.push_back(name);
    EXPECT_EQ(ShownRows(), expected);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_calls, 0);
}

TEST_F(BrowseTableTest, EmptyTablePromptAddCancelledShowsThePromptAgain) {
  int prompts = 0;
  // Reads what the terminal shows, exactly the 20 characters of the message. The result is added
  // to prompts as 0 or 1.
  auto prompt_shown = [&] {
    return terminal.ShownText(framework::kEmptyPromptPlace.row + 2,
                              framework::kEmptyPromptPlace.column + 3,
                              20) == "This table is empty.";
  };
  Expect([&] { prompts += prompt_shown(); });
  form = [&](framework::FormResult& result) {
    EXPECT_EQ(result.action, framework::kActionAdd);
    // The prompt closed before the form opened (the screen buffer, not yet sent).
    EXPECT_NE(screen::Current().Text(framework::kEmptyPromptPlace.row + 2,
                                     framework::kEmptyPromptPlace.column + 3, 20),
              "This table is empty.");
  };  // cancelled: the result stays "add, nothing written"
  terminal.PushKey(key::Ins);
  Expect([&] { prompts += prompt_shown(); });
  terminal.PushKey('x');  // refused with the chirp, the prompt stays
  Expect([&] { prompts += prompt_shown(); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  // Shown on opening, again after the cancelled add, and still there after the refused key.
  EXPECT_EQ(prompts, 3);
  EXPECT_EQ(form_calls, 1);
  EXPECT_EQ(terminal.beeps().size(), 1u);
}

TEST_F(BrowseTableTest, F1OnTheEmptyTablePromptShowsTheScreensHelp) {
  const std::string help_file = folder.File("TABLE.HLP");
  // The table's own topic, which the screen's help shows.
  std::ofstream(help_file) << "@topic " << TableSetup().help_topic
                           << "  The table\nIns adds the first record.\n";
  // The stream above was a temporary, closed at the end of its statement, so the whole text is in
  // the file before help is pointed at it.
  control::SetHelpFile(help_file);
  bool help_shown = false;
  terminal.PushKey(key::F(1));
  Expect([&] {
    // Searches the whole screen, so the check does not depend on where the help window opens.
    for (int row = 0; row < 25 && !help_shown; ++row) {
      help_shown = terminal.ShownText(row, 0, 80).find("Ins adds the first record.") !=
                   std::string::npos;
    }
  });
  terminal.PushKey(key::Esc);  // closes the help window; the prompt is back
  Expect([&] {
    EXPECT_EQ(terminal.ShownText(framework::kEmptyPromptPlace.row + 2,
                                 framework::kEmptyPromptPlace.column + 3, 20),
              "This table is empty.");
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_TRUE(help_shown);
  EXPECT_TRUE(terminal.beeps().empty());  // F1 is taken, not refused with the chirp
}

// Once the form reports a written record the prompt must give way to the table, here a page of one
// row with the bar on it.
TEST_F(BrowseTableTest, EmptyTablePromptAddThatWritesShowsTheRecord) {
  form = [&](framework::FormResult& result) {
    names->FieldAt(0).SetString("FIRST");
    ASSERT_TRUE(names->Add().ok());
    result = Written();
  };
  terminal.PushKey(key::Ins);
  Expect([&] {
    EXPECT_EQ(ShownRows(), std::vector<std::string>{"FIRST"});
    EXPECT_EQ(BarRow(), 1);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(BrowseTableTest, AProcedureThatUnwindsPastTheTableLeavesItCleanly) {
  AddNames(20);
  control::SetHelpTopic("001");
  // The restart is thrown from inside the form, so it passes through the table's own frames while
  // its window is open and its help topic is set.
  form = [](framework::FormResult&) { control::RestartAt([] {}); };
  terminal.PushKey(key::Del);
  terminal.PushHangUp();
  bool restarted = false;
  try {
    // Called directly, so that the restart request reaches the catch below.
    framework::RunBrowseTable(TableSetup(), *cursor);
  } catch (const control::RestartRequest&) {
    restarted = true;
  }
  EXPECT_TRUE(restarted);
  // The table shows help under its own topic while it runs; the caller's topic must be back even
  // when the table is left by an exception.
  EXPECT_EQ(control::HelpTopic(), "001");
  EXPECT_EQ(screen::OpenForm::Top(), nullptr);  // the table's window closed on the way out
}

TEST_F(BrowseTableTest, EmptyTablePromptButtonClickAdds) {
  terminal.PushClick(framework::kEmptyPromptButtonArea.row + 1,
                     framework::kEmptyPromptButtonArea.column + 1);  // the button's leading blank
  terminal.PushWait(600);
  terminal.PushKey(key::Esc);  // leaves the prompt shown again after the cancelled add
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  // No form is set in this test, so nothing is written, but the fixture still records the action
  // it was called with.
  EXPECT_EQ(form_actions, std::vector<int16_t>{framework::kActionAdd});
}

TEST_F(BrowseTableTest, HotKeysRunTheProgramsHandlersAndAWordNobodyTakesChirps) {
  AddNames(60);
  int handled = 0;
  // The program's handlers are looked up by the word a key or a click stands for. This one moves
  // the running table from inside the handler, which succeeds only while a table runs.
  program.hot_words = {{"F9_KEY", [&] {
                          ++handled;
                          EXPECT_TRUE(framework::ShowRecordInTable(positions[NameNumber(40)]));
                        }}};
  framework::BrowseTableSetup setup = TableSetup();
  setup.window.decorations.push_back(screen::FixedText{23, 4, "Other", 0x1B});
  terminal.PushKey(key::F(9));  // the kit names it F9_KEY; the program's handler takes it
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(40));
    EXPECT_EQ(BarRow(), 1);
  });
  size_t beeps_before = 0;
  Expect([&] { beeps_before = terminal.beeps().size(); });
  // Rows inside the window count from 1, so the text on row 23 is at kWindowRow + 22. The word has
  // no entry in hot_words, so the click must chirp and leave the bar alone.
  terminal.PushClick(kWindowRow + 22, kWindowColumn + 4);  // "Other": no one takes it
  terminal.PushWait(600);
  Expect([&] { EXPECT_EQ(Highlighted(), NameNumber(40)); });
  terminal.PushKey(key::Esc);
  RunTable(setup);
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(handled, 1);
  // Compared with the count taken just before the click, so the one extra beep is the click's and
  // F9 cannot account for it.
  EXPECT_EQ(terminal.beeps().size(), beeps_before + 1);
  EXPECT_FALSE(framework::ShowRecordInTable(positions[NameNumber(40)])) << "no table runs now";
}

}  // namespace
}  // namespace browse_test
