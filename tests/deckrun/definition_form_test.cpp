// The report definition form on the headless terminal: the order in which it visits its fields,
// the rules that keep a definition consistent, and what it stores.
#include "deckrun/definition_form.h"

#include <gtest/gtest.h>

#include "deckrun/report_table.h"
#include "deckrun_screen_fixture.h"
#include "platform/keys/keycodes.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;
using testing::Definition;
using Row = std::vector<std::string>;

class DefinitionFormTest : public DeckrunScreenTest {
 protected:
  // Each step: the form is noted waiting on a field, then the text is typed and the key pressed.
  struct Step {
    std::string text;
    int key = key::Enter;
  };
  void Steps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      NoteField();
      terminal.PushText(step.text);
      terminal.PushKey(step.key);
    }
  }

  Definition Serial() {
    return {.name = "Weekly Giving",
            .file = "WEEKLY.RPT",
            .parport = "LPT2",
            .output = "SER",
            .serport = "COM2",
            .baud = "2400",
            .databits = "7",
            .parity = "E",
            .stopbits = "2",
            .range = "Y",
            .date_format = "D6",
            .start = 70000,
            .end = 70010};
  }
};

TEST_F(DefinitionFormTest, ANewSerialDefinitionWithARangeVisitsEveryFieldInOrder) {
  Keys({key::Ins});
  Steps({{"Weekly"}, {"WEEK.RPT"}, {"L"}, {"S"}, {"C"}, {"9"}, {"8"}, {"N"}, {"1"}, {"Y"}, {"D"}});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Weekly", "WEEK.RPT", "LPT1", "SER", "COM1", "9600", "8",
                                         "N", "1", "Y", "D1", "0", "0"}}));
}

TEST_F(DefinitionFormTest, ANewParallelDefinitionWithoutRangeSkipsTheSerialFieldsAndDateType) {
  Keys({key::Ins});
  Steps({{"Deposits"}, {"DEPOSIT.RPT"}, {"LL"}, {"P"}, {"N"}});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 5, 11}));
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Deposits", "DEPOSIT.RPT", "LPT2", "PAR", "", "", "", "",
                                         "", "N", "", "0", "0"}}));
}

TEST_F(DefinitionFormTest, ChangingPassesOverAFilledDefinitionFile) {
  Add({.name = "Deposits"});
  Keys({key::Enter});
  Steps({{""}, {""}});
  // Up goes back to the definition file, which can still be changed.
  NoteField();
  Keys({key::Up});
  NoteField();
  Keys({key::Up});
  NoteField();
  terminal.PushText("BANK.RPT");
  Keys({key::CtrlEnter, key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{2, 4, 5, 4, 3}));
  EXPECT_EQ(Stored()[0][1], "BANK.RPT");
}

TEST_F(DefinitionFormTest, ParAfterSerBlanksTheFiveSerialFields) {
  Add(Serial());
  std::string serial_on_screen = "?";
  Keys({key::Enter});
  Steps({{""}, {""}, {"P"}});
  NoteField();
  At([&] {
    screen::OpenForm* form = screen::OpenForm::Top();
    serial_on_screen.clear();
    for (int n = definition_field::kSerialPort; n <= definition_field::kStopBits; ++n) {
      serial_on_screen += RWSETUP.FieldAt(static_cast<size_t>(n - 1))
                              .GetString();  // form field n shows record field n - 1
      const screen::Field* layout = form->Layout(n);
      for (const screen::ChoiceOption& option : layout->options) {
        // No option of a serial field shows as chosen any more.
        if (screen::Current().AttrAt(form->rect().row + option.row - 1,
                                     form->rect().column + option.column - 1) != 0x70) {
          serial_on_screen += "[" + option.text + " chosen]";
        }
      }
    }
  });
  Keys({key::CtrlEnter, key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{2, 4, 5, 11}));
  EXPECT_EQ(serial_on_screen, std::string(11, ' '));
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Weekly Giving", "WEEKLY.RPT", "LPT2", "PAR", "", "", "",
                                         "", "", "Y", "D6", "70000", "70010"}}));
}

TEST_F(DefinitionFormTest, RangeNAfterADateTypeBlanksItAndCompletesTheForm) {
  Add(Serial());
  Keys({key::Enter});
  Steps({{""}, {""}, {""}, {""}, {""}, {""}, {""}, {""}, {"N"}});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{2, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Stored dates stay as they were.
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Weekly Giving", "WEEKLY.RPT", "LPT2", "SER", "COM2",
                                         "2400", "7", "E", "2", "N", "", "70000", "70010"}}));
}

TEST_F(DefinitionFormTest, DeleteAsksForEnterOnTheCommandWords) {
  Add({.name = "Attendance"});
  Add({.name = "Deposits"});
  std::string prompt;
  Keys({key::Del});
  NoteField();
  At([&] { prompt = framework::MESSAGE_LINE; });
  Keys({'x'});  // any other key keeps the form waiting there
  NoteField();
  Keys({key::Enter});
  Keys({key::Down, key::Del, key::Esc, key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{definition_field::kCommands, definition_field::kCommands}));
  EXPECT_NE(prompt.find("Press Enter to Delete Report"), std::string::npos) << prompt;
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][0], "Deposits");
}

TEST_F(DefinitionFormTest, CancellingStoresNothing) {
  Add({.name = "Deposits"});
  Keys({key::Ins});
  terminal.PushText("Never stored");
  Keys({key::Enter, key::Esc});
  Keys({key::Enter});  // change the existing one, then leave it unsaved
  terminal.PushText("Renamed");
  Keys({key::Enter, key::Esc, key::Esc});
  ReportTable();
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Deposits", "DEPOSIT.RPT", "LPT1", "PAR", "", "", "", "",
                                         "", "N", "", "0", "0"}}));
}

TEST_F(DefinitionFormTest, ACopyStartsFromTheHighlightedRecordWithoutTheReservedField) {
  Add(Serial());
  ASSERT_TRUE(RWSETUP.Get(1).ok());
  ASSERT_TRUE(RWSETUP.Hold(0).ok());
  ASSERT_TRUE(RWSETUP.Get(1).ok());
  RWSETUP.GIVERNAME = "kept by another program";
  ASSERT_TRUE(RWSETUP.Put().ok());
  Keys({key::KeypadStar});
  terminal.PushText("Copy");
  Keys({key::CtrlEnter});
  Keys({key::Enter});  // changing the original keeps its reserved field
  Keys({key::CtrlEnter, key::Esc});
  ReportTable();
  RwSetupFile other;
  ASSERT_TRUE(other.Open(store::Access::kShared).ok());
  std::vector<std::string> names, reserved;
  ASSERT_TRUE(other.SetKeyStart(RwSetupFile::BY_DESC).ok());
  while (other.Next().ok()) {
    names.push_back(other.REPDESC.Trimmed());
    reserved.push_back(other.GIVERNAME.Trimmed());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Copy", "Weekly Giving"}));
  EXPECT_EQ(reserved, (std::vector<std::string>{"", "kept by another program"}));
  Row copy = Stored()[0], original = Stored()[1];
  copy.erase(copy.begin());
  original.erase(original.begin());
  EXPECT_EQ(copy, original);
}

TEST_F(DefinitionFormTest, AClickOnAnOptionChoosesIt) {
  Keys({key::Ins});
  terminal.PushText("Clicked");
  // The form opens two rows and two columns into the table's window: option "9600" of the baud
  // rate is at window row 10, column 57; "Y" of the date range at row 13, column 38.
  terminal.PushClick(3 + 10 - 1, 3 + 57 - 1);
  terminal.PushWait(100);
  terminal.PushClick(3 + 13 - 1, 3 + 38 - 1);
  terminal.PushWait(100);
  Keys({key::CtrlEnter, key::Esc});
  ReportTable();
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][0], "Clicked");
  EXPECT_EQ(Stored()[0][5], "9600");
  EXPECT_EQ(Stored()[0][9], "Y");
}

// Screen position of a cell of the form: it opens two rows and two columns into the table's
// window.
constexpr int FormRow(int row) { return 2 + row; }
constexpr int FormColumn(int column) { return 2 + column; }

// Up from the date range back into the serial fields of a "PAR" definition: what is typed there
// is not kept.
TEST_F(DefinitionFormTest, ParAndNoRangeHoldForTheStoredRecordWhateverWayTheCursorWent) {
  Add({.name = "Deposits", .output = "PAR", .range = "N"});
  Keys({key::Enter});                          // change it
  Keys({key::Enter, key::Enter, key::Enter});  // name, port name, PAR: on to the date range
  NoteField();
  Keys({key::Up});  // to Stop Bits
  NoteField();
  terminal.PushText("2");
  Keys({key::Enter, key::Up, key::Up});  // to Parity
  NoteField();
  terminal.PushText("E");
  Keys({key::Enter, key::Enter});
  terminal.PushText("N");
  Keys({key::Enter});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(visited, (std::vector<int>{11, 10, 9}));
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Deposits", "DEPOSIT.RPT", "LPT1", "PAR", "", "", "", "",
                                         "", "N", "", "0", "0"}}));
}

TEST_F(DefinitionFormTest, AClickOnAFieldTheRulesPassOverIsRefusedAndChoosesNothing) {
  struct Case {
    const char* name;
    Definition stored;
    const char* typed;  // typed into the field the cursor is on before the click (not entered)
    int field_before;   // where the cursor is when the click comes
    int row, column;    // the clicked option, in the form's coordinates
  };
  const Case cases[] = {
      // "P" typed on the port type, then a click on baud rate 9600.
      {"9600 after PAR", {.name = "Serial", .output = "SER"}, "P", 5, 10, 57},
      // A date type while the date range is N: it used to save and close the form.
      {"D2 while N", {.name = "Plain", .output = "PAR", .range = "N"}, "", 2, 14, 40},
      {"D2 after N typed",
       {.name = "Ranged", .output = "PAR", .range = "Y", .date_format = "D1"},
       "N",
       11,
       14,
       40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDefinitionsFile();
    ASSERT_TRUE(RWSETUP.Create().ok());
    ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
    visited.clear();
    Add(c.stored);
    const std::size_t beeps_before = terminal.beeps().size();
    std::size_t beeps_after_click = 0;
    Keys({key::Enter});
    // Walk to the field the click comes from.
    if (c.field_before == 5) Keys({key::Enter, key::Enter});
    if (c.field_before == 11) Keys({key::Enter, key::Enter, key::Enter});
    terminal.PushText(c.typed);
    terminal.PushClick(FormRow(c.row), FormColumn(c.column));
    terminal.PushWait(100);
    NoteField();  // the form is still open, on the same field
    At([&] { beeps_after_click = terminal.beeps().size(); });
    Keys({key::Esc, key::Esc});  // leave the form unsaved, then the table
    ReportTable();
    EXPECT_EQ(visited, std::vector<int>{c.field_before});
    EXPECT_GT(beeps_after_click, beeps_before) << "the chirp";
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0][5], "") << "no baud rate chosen";
    EXPECT_EQ(Stored()[0][10], c.stored.date_format) << "the date type as it was";
  }
}

TEST_F(DefinitionFormTest, AClickedFieldIsWhereTheCursorLandsEvenWhenARulePassesItOver) {
  Add({.name = "Deposits"});
  Keys({key::Enter});
  NoteField();
  terminal.PushClick(FormRow(5), FormColumn(31));  // the definition file, filled
  terminal.PushWait(100);
  NoteField();
  terminal.PushText("BANK.RPT");
  Keys({key::CtrlEnter, key::Esc});
  ReportTable();
  EXPECT_EQ(visited,
            (std::vector<int>{definition_field::kReportName, definition_field::kDefinitionFile}));
  EXPECT_EQ(Stored()[0][1], "BANK.RPT");
}

// With the mouse, as with the keys: a click on "PAR" and then Ok stores no serial values.
TEST_F(DefinitionFormTest, ParChosenWithTheMouseBlanksTheSerialFieldsOfTheStoredRecord) {
  Add({.name = "Weekly",
       .output = "SER",
       .serport = "COM2",
       .baud = "2400",
       .databits = "7",
       .parity = "E",
       .stopbits = "2"});
  Keys({key::Enter});
  terminal.PushClick(FormRow(8), FormColumn(33));  // "PAR"
  terminal.PushWait(100);
  terminal.PushClick(FormRow(16), FormColumn(21));  // "   Ok   "
  terminal.PushWait(100);
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(Stored(), (std::vector<Row>{{"Weekly", "DEPOSIT.RPT", "LPT1", "PAR", "", "", "", "", "",
                                         "N", "", "0", "0"}}));
}

// "   Ok   " and " Cancel " answer on their padding as on their letters.
TEST_F(DefinitionFormTest, TheCommandWordsAnswerOnTheirPadding) {
  Add({.name = "Deposits"});
  Keys({key::Enter});
  terminal.PushText("Renamed");
  terminal.PushClick(FormRow(16), FormColumn(25));  // the last blank of "   Ok   "
  terminal.PushWait(1000);
  Keys({key::Enter});
  terminal.PushText("Never");
  terminal.PushClick(FormRow(16), FormColumn(32));  // the first blank of " Cancel "
  terminal.PushWait(1000);
  Keys({key::Esc});
  ReportTable();
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][0], "Renamed");
}

}  // namespace
}  // namespace deckrun
