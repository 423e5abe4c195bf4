// The report table on the headless terminal: its picture, its order, and the commands that open
// the definition form.
#include "deckrun/report_table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "deckrun_screen_fixture.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;
using testing::Definition;

// Runs ReportTable() on a headless terminal and checks what it shows and how it reacts. The screen
// tests store definitions with Add, queue keys, text, clicks and checks, and only then call
// ReportTable(), which works through that script until an Esc ends it. The lambdas given to At run
// while the table is up, so they copy what they see into locals that are asserted after the
// return, or assert on the spot. The order of the pushes is therefore the order of events.
class ReportTableTest : public DeckrunScreenTest {};

// The row of the scroll bar's thumb, 0 when none is drawn.
int ThumbRow() {
  for (int row = 3; row <= 22; ++row) {
    for (int column = 55; column <= 70; ++column) {
      if (screen::Current().CharAt(row, column) == kits::kThumbChar) return row;
    }
  }
  return 0;
}

// The empty-table box leaves no cursor standing on the screen (the table's locator row 6 had one).
TEST_F(ReportTableTest, TheEmptyTableBoxShowsNoCursor) {
  bool shown = false, cursor = true;
  int row = 0;
  At([&] {
    shown = ScreenShows("This table is empty.");
    cursor = terminal.cursor_visible() || screen::Current().CursorVisible();
    row = screen::Current().CursorRow();
  });
  Keys({key::Esc});
  ReportTable();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(cursor) << "at row " << row;
}

// The thumb follows the highlight also while it moves within the page, not only at a new page.
TEST_F(ReportTableTest, TheThumbFollowsUpAndDownWithinThePage) {
  for (char c = 'A'; c <= 'T'; ++c) Add({.name = std::string("Report ") + c});
  std::vector<int> rows;
  At([&] { rows.push_back(ThumbRow()); });
  for (int i = 0; i < 10; ++i) {
    Keys({key::Down});
    At([&] { rows.push_back(ThumbRow()); });
  }
  for (int i = 0; i < 10; ++i) {
    Keys({key::Up});
    At([&] { rows.push_back(ThumbRow()); });
  }
  Keys({key::Esc});
  ReportTable();
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_NE(rows[0], 0);
  EXPECT_GT(rows[10], rows[0]) << "ten rows down, the thumb is lower";
  EXPECT_EQ(rows[20], rows[0]) << "and back up where it started";
  for (size_t i = 1; i <= 10; ++i) EXPECT_GE(rows[i], rows[i - 1]) << "down " << i;
}

TEST_F(ReportTableTest, ShowsTheScreenAsLaidOut) {
  Add({.name = "Monthly Giving"});
  Add({.name = "attendance"});
  Add({.name = "MONTHLY GIVING"});
  Add({.name = "Deposit"});
  bool checked = false;
  At([&] {
    checked = true;
    screen::Screen& s = screen::Current();
    EXPECT_EQ(Text(1, 1, 30), " Add  Change  Delete  Print   ");
    EXPECT_EQ(Text(1, 69, 11), "Quit  Help ");
    EXPECT_EQ(s.AttrAt(1, 2), 0x70);
    EXPECT_EQ(s.CharAt(2, 1), 0xB1);
    EXPECT_EQ(s.AttrAt(2, 40), 0x1B);
    EXPECT_EQ(s.CharAt(23, 80), 0xB1);
    EXPECT_EQ(s.CharAt(10, 14), 0xB1);
    EXPECT_EQ(s.CharAt(10, 68), 0xB1);
    EXPECT_EQ(s.CharAt(3, 15), 0xDA);  // the box's single-line frame
    EXPECT_EQ(s.CharAt(21, 66), 0xD9);
    EXPECT_EQ(s.AttrAt(3, 30), 0x1F);
    EXPECT_EQ(Text(5, 36, 11), "Report Menu");
    EXPECT_EQ(s.AttrAt(5, 36), 0x71);
    EXPECT_EQ(s.CharAt(4, 67), 0xB0);  // the shadow
    EXPECT_EQ(s.CharAt(21, 67), 0xB0);
    EXPECT_EQ(s.CharAt(22, 17), 0xB0);
    EXPECT_EQ(s.AttrAt(22, 30), 0x07);
    EXPECT_EQ(s.CharAt(22, 16), 0xB1);
    EXPECT_EQ(Text(24, 32, 11), "Deckrun 1.0");
    EXPECT_EQ(s.AttrAt(24, 1), 0x0E);
    EXPECT_EQ(s.AttrAt(24, 80), 0x0E);
    EXPECT_EQ(Text(25, 18, 6), "Copyri");
    EXPECT_EQ(s.AttrAt(25, 18), 0x70);
    // Names in upper-cased order, equal names one after the other, 40 columns from column 21.
    EXPECT_EQ(Text(7, 21, 40), "attendance                              ");
    EXPECT_EQ(Text(8, 21, 14), "Deposit       ");
    EXPECT_EQ(Text(9, 21, 14), "Monthly Giving");
    EXPECT_EQ(Text(10, 21, 14), "MONTHLY GIVING");
    EXPECT_EQ(Text(11, 21, 40), std::string(40, ' '));
    EXPECT_EQ(s.AttrAt(7, 21), 0x1F);  // the highlight starts on the first name
    EXPECT_EQ(s.AttrAt(8, 21), 0x70);
  });
  Keys({key::Esc});
  ReportTable();
  EXPECT_TRUE(checked);
}

TEST_F(ReportTableTest, AnEmptyFileShowsThePromptAndInsOpensTheForm) {
  bool prompt = false, form = false;
  At([&] { prompt = ScreenShows("Press INS to add"); });
  Keys({key::Ins});
  At([&] { form = ScreenShows(" Report Definition Entry Form "); });
  terminal.PushText("First report");
  Keys({key::CtrlEnter});
  // Ctrl+Enter has stored the form and led back to the table, so a single Esc is enough to leave.
  Keys({key::Esc});
  ReportTable();
  EXPECT_TRUE(prompt);
  EXPECT_TRUE(form);
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][0], "First report");
}

// Another station deletes the highlighted report and adds one that takes its slot: Enter on the
// row opens no form on a report this station never showed; the table shows the file as it is.
TEST_F(ReportTableTest, ARowWhoseSlotAnotherStationReusedOpensNoForm) {
  Add({.name = "Attendance"});
  const int32_t slot = Add({.name = "Deposit"});
  // Each flag starts at the value that fails the test, so a check that never runs cannot pass
  // unnoticed.
  bool form_on_other = true, refreshed = false, form_now = false;
  terminal.PushKey(key::Down);  // the highlight on "Deposit"
  At([&] {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RwSetupFile other;
      bool done =
          other.Open(store::Access::kShared).ok() && other.Get(slot).ok() && other.Delete().ok();
      other.ClearRecord();
      other.REPDESC = "Budget";
      // The new record must land in the slot just freed; otherwise the situation under test has
      // not arisen and the child reports failure.
      done = done && other.Add().ok() && other.CurrentPosition() == slot;
      // _exit ends the child without running exit handlers or flushing buffers copied from the
      // parent, and keeps it from going on with the rest of the test.
      _exit(done ? 0 : 1);
    }
    int status = 0;
    // waitpid returns -1 when a signal interrupts it, so it is called again until the child has
    // been collected.
    while (waitpid(child, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
  Keys({key::Enter});
  At([&] {
    form_on_other = ScreenShows(" Report Definition Entry Form ");
    refreshed = ScreenShows("Budget") && !ScreenShows("Deposit");
  });
  Keys({key::Enter});  // the row now shows what it reads
  At([&] { form_now = ScreenShows(" Report Definition Entry Form ") && ScreenShows("Budget"); });
  // One Esc closes the form, the other the table.
  Keys({key::Esc, key::Esc});
  ReportTable();
  EXPECT_FALSE(form_on_other);
  EXPECT_TRUE(refreshed);
  EXPECT_TRUE(form_now);
}

TEST_F(ReportTableTest, TypedLettersMoveToTheFirstNameThatStartsWithThem) {
  for (const char* name : {"Attendance", "Budget", "Deposit", "Donors", "Pledges"}) {
    Add({.name = name});
  }
  std::string highlighted;
  // Both letters matter: "d" alone also fits "Deposit", which sorts before "Donors".
  terminal.PushText("do");
  terminal.PushWait(1000);
  At([&] {
    // The highlighted row is recognised by its colour, 0x1F, in the first column of the names.
    for (int row = 7; row <= 19; ++row) {
      if (screen::Current().AttrAt(row, 21) == 0x1F) highlighted = Text(row, 21, 10);
    }
  });
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(highlighted, "Donors    ");
}

TEST_F(ReportTableTest, F1ShowsTheReportMenuHelp) {
  std::filesystem::copy_file(DECKRUN_HELP_SOURCE, folder.File("DECKRUNG.HLP"));
  Add({.name = "Deposit"});
  bool help = false;
  std::string topic;
  At([&] { topic = control::HelpTopic(); });
  Keys({key::F(1)});
  At([&] { help = ScreenShows("Deckrun: the report menu"); });
  Keys({key::Esc, key::Esc});
  ReportTable();
  EXPECT_TRUE(help);
  EXPECT_EQ(topic, "REPMNU");
}

TEST_F(ReportTableTest, AClickOnAWordWithoutACommandChirps) {
  Add({.name = "Deposit"});
  // Row 5, column 38 lies inside the title, which fills columns 36 to 46.
  terminal.PushClick(5, 38);  // "Report Menu"
  terminal.PushWait(100);
  Keys({key::Esc});
  ReportTable();
  bool chirped = false;
  for (const auto& beep : terminal.beeps()) chirped |= beep.frequency == kits::kChirpFrequency;
  EXPECT_TRUE(chirped);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(ReportTableTest, PrintWordsAreTheWordAndAltP) {
  struct Case {
    const char* word;
    bool print;
  };
  // "PRINTER" shows that the whole word has to match and not just its beginning.
  for (const Case& c : {Case{"PRINT", true}, Case{"ALT_P", true}, Case{"PRINTER", false},
                        Case{"ALT_Q", false}, Case{"", false}}) {
    EXPECT_EQ(IsPrintWord(c.word), c.print) << c.word;
  }
}

}  // namespace
}  // namespace deckrun
