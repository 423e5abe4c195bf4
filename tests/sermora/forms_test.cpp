#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "another_station.h"
#include "form_fixture.h"
#include "framework/center_text.h"
#include "framework/refused_character.h"
#include "platform/control/help_context.h"
#include "platform/control/program_control.h"
#include "platform/dates/dates.h"
#include "platform/dos/environment.h"
#include "platform/dos/printer.h"
#include "platform/dos/printer_error_window.h"
#include "platform/keys/keycodes.h"
#include "sermora/dialogs.h"
#include "sermora/label_bytes.h"
#include "sermora/label_printer.h"
#include "sermora/screens.h"

namespace sermora_test {
namespace {

using sermora::CATEGORY;
using sermora::NAME;
using sermora::TAPES;

class TapeFormTest : public SermoraFormTest {
 protected:
  framework::FormResult result{framework::kActionCancelled, -1};  // what the last form handed back
};

TEST_F(TapeFormTest, AddsATapeWithACategoryTypedInAnotherCaseAsTyped) {
  AddCategory("YOUTH");
  Type("Easter Sunrise");
  Keys({key::Enter});
  Type("Jones");
  Keys({key::Enter});
  Check([&] {
    EXPECT_EQ(Text(8, 68, 8), "        ");  // the date field, empty so far
    EXPECT_NE(Text(19, 43, 33).find("Enter the service date"), std::string::npos);
  });
  Type("010593");
  Keys({key::Enter});
  Type("1");
  Keys({key::Enter});
  Type("2");
  Keys({key::Enter});
  Type("youth");
  Keys({key::Enter});
  Check([&] {
    // Accepted without the category table: the cursor is on the time with its prompt.
    EXPECT_NE(Text(19, 43, 33).find("Enter the service time ##:##xx"), std::string::npos);
  });
  Type("7:00pm");
  Keys({key::Enter});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(result.position, 1) << "the tape added";
  ASSERT_TRUE(TAPES.Get(1).ok());
  EXPECT_EQ(TAPES.TITLE.Trimmed(), "Easter Sunrise");
  EXPECT_EQ(TAPES.SPEAKER.Trimmed(), "Jones");
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(1, 5, 1993));
  EXPECT_EQ(TAPES.SETNO1.Trimmed(), "1");
  EXPECT_EQ(TAPES.SETNO2.Trimmed(), "2");
  EXPECT_EQ(TAPES.CATEGORY.Trimmed(), "youth");
  EXPECT_EQ(TAPES.TIME.Trimmed(), "7:00pm");
}

TEST_F(TapeFormTest, TwoDigitYearsOfThisCenturyAreNotStoredACenturyEarly) {
  AddCategory("Adults");
  Keys({key::Enter, key::Enter});
  Type("122226");  // 22 December 2026, the test clock's today
  Keys({key::Enter, key::Enter, key::Enter});
  Type("Adults");
  Keys({key::Enter, key::Enter});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  ASSERT_EQ(result.action, framework::kActionNone);
  ASSERT_TRUE(TAPES.Get(1).ok());
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(12, 22, 2026));
}

// The date field of a tape being added: what is typed there, stored by completing the form.
class TapeDateTest : public TapeFormTest {
 protected:
  TapeDateTest() { AddCategory("Adults"); }
  // From the title to the date field, the typing, then on through the category to the end.
  void TypeDateAndComplete(const std::string& typed) {
    Keys({key::Enter, key::Enter});
    Type(typed);
    Keys({key::Enter, key::Enter, key::Enter});
    Type("Adults");
    Keys({key::Enter, key::Enter});
  }
  int32_t RunAdd() {
    TAPES.ClearRecord();
    result = sermora::TapeForm(framework::kActionAdd);
    EXPECT_EQ(result.action, framework::kActionNone);
    return static_cast<int32_t>(TAPES.DATE);
  }
  static std::string DateField() { return Text(8, 68, 8); }
  static std::string MessageLine() { return Text(16, 45, 30); }
};

TEST_F(TapeDateTest, TheDateRuleCountsOnAndCarriesAndOnlyZerosIsNoDate) {
  struct Case {
    std::string typed;
    int32_t stored;
  };
  const Case cases[] = {
      {"022930", dates::DayNumber(3, 1, 2030)},   // 2030 has no 29 February
      {"133126", dates::DayNumber(1, 31, 2027)},  // month 13 is January of the next year
      {"043126", dates::DayNumber(5, 1, 2026)},
      {"000000", 0},
  };
  for (const Case& c : cases) {
    TypeDateAndComplete(c.typed);
    EXPECT_EQ(RunAdd(), c.stored) << c.typed;
  }
}

// Typed dates and what is stored (the test clock stands at 22 December 2026). The field shows 8
// characters: a four-digit year typed after month and day with separators still counts whole.
TEST_F(TapeDateTest, TypedDatesStoreTheDayMeantOrSayWhyNot) {
  struct Case {
    std::string typed;
    int32_t stored;      // when taken
    std::string reason;  // when refused: the message line
  };
  const Case cases[] = {
      {"12/25/2026", dates::DayNumber(12, 25, 2026), ""},
      {"01/05/1993", dates::DayNumber(1, 5, 1993), ""},
      {"1/5/1993", dates::DayNumber(1, 5, 1993), ""},
      {"12-25-2026", dates::DayNumber(12, 25, 2026), ""},
      {"7/4/1947", dates::DayNumber(7, 4, 1947), ""},
      {"12/25/20", dates::DayNumber(12, 25, 2020), ""},
      {"01/05/93", dates::DayNumber(1, 5, 1993), ""},
      {"12252026", dates::DayNumber(12, 25, 2026), ""},
      {"122526", dates::DayNumber(12, 25, 2026), ""},
      {"1225", dates::DayNumber(12, 25, 2026), ""},
      {"12/31/1800", 0, "Dates run from 1801 to 2099"},
      {"01/01/2100", 0, "Dates run from 1801 to 2099"},
      {"12/25/202", 0, "The year takes 2 or 4 digits"},
      {"12/25/2", 0, "The year takes 2 or 4 digits"},
      {"00/05/1993", 0, "Type the date as mmddyy"},
  };
  for (const Case& c : cases) {
    std::string message;
    Keys({key::Enter, key::Enter});
    Type(c.typed);
    Keys({key::Enter});
    Check([&] { message = MessageLine(); });
    if (!c.reason.empty()) Type("010593");  // typed again, so the form can be completed
    Keys({key::Enter, key::Enter, key::Enter});
    Type("Adults");
    Keys({key::Enter, key::Enter});
    EXPECT_EQ(RunAdd(), c.reason.empty() ? c.stored : dates::DayNumber(1, 5, 1993)) << c.typed;
    if (!c.reason.empty()) {
      EXPECT_EQ(message, framework::CenteredText(c.reason, 30)) << c.typed;
    }
  }
}

TEST_F(TapeDateTest, OnlyZerosClearsTheDateOfATape) {
  const int32_t position = AddTape("Dated", "Adults", dates::DayNumber(3, 1, 1995));
  Keys({key::Enter, key::Enter});
  Type("000000");
  Keys({key::CtrlEnter});
  ASSERT_TRUE(TAPES.Get(position).ok());
  result = sermora::TapeForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), 0);
}

TEST_F(TapeDateTest, ARefusedDateChirpsClearsTheTypingAndSaysWhy) {
  size_t beeps = 0;
  std::string shown, message, prompt;
  Keys({key::Enter, key::Enter});
  Type("003026");  // month 0 is no date
  Keys({key::Enter});
  Check([&] {
    beeps = terminal.beeps().size();
    shown = DateField();
    message = MessageLine();
    prompt = Text(19, 43, 33);
  });
  // Typed again from the start, not added to what was refused.
  Type("010593");
  Keys({key::Enter, key::Enter, key::Enter});
  Type("Adults");
  Keys({key::Enter, key::Enter});
  EXPECT_EQ(RunAdd(), dates::DayNumber(1, 5, 1993));
  EXPECT_EQ(beeps, 1u);
  EXPECT_EQ(shown, "        ") << "the refused typing is gone";
  EXPECT_EQ(message, framework::CenteredText("Type the date as mmddyy", 30));
  EXPECT_NE(prompt.find("Enter the service date"), std::string::npos) << "still on the date";
}

TEST_F(TapeDateTest, KeypadPlusAndMinusMoveTheDateADay) {
  const int32_t position = AddTape("Dated", "Adults", dates::DayNumber(12, 31, 2026));
  std::string shown;
  Keys({key::Enter, key::Enter, key::KeypadPlus, key::KeypadPlus, key::KeypadMinus,
        key::KeypadPlus});
  Check([&] { shown = DateField(); });
  Keys({key::CtrlEnter});
  ASSERT_TRUE(TAPES.Get(position).ok());
  result = sermora::TapeForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(shown, " 1/02/27");
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(1, 2, 2027));
}

// Without a keypad: + moves the date forward, - back while nothing is typed in the field; once
// typing has begun, - separates month, day and year, as in any typed date.
TEST_F(TapeDateTest, PlainPlusAndMinusMoveTheDateUntilTypingBegins) {
  const int32_t position = AddTape("Dated", "Adults", dates::DayNumber(12, 31, 2026));
  std::string stepped;
  Keys({key::Enter, key::Enter, '+', '+', '-'});
  Check([&] { stepped = DateField(); });
  Type("3-4-27");
  Keys({key::CtrlEnter});
  ASSERT_TRUE(TAPES.Get(position).ok());
  result = sermora::TapeForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(stepped, " 1/01/27");
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(3, 4, 2027));
}

TEST_F(TapeDateTest, AnUnchangedDateKeepsItsCenturyThroughTheCalendar) {
  const int32_t position = AddTape("Old", "Adults", dates::DayNumber(1, 1, 1920));
  std::string title;
  Keys({key::Enter, key::Enter, key::F(9)});
  Check([&] { title = Text(3, 22, 38); });
  Keys({key::Enter});  // 1920 cannot be typed as six digits: refused
  Keys({key::Esc, key::CtrlEnter});
  ASSERT_TRUE(TAPES.Get(position).ok());
  result = sermora::TapeForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_NE(title.find("January 1920"), std::string::npos) << title;
  ASSERT_TRUE(TAPES.Get(position).ok());
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(1, 1, 1920));
}

TEST_F(TapeDateTest, TheCalendarTypesNothingIntoTheTitle) {
  std::string title;
  Type("Sunday");
  Keys({key::F(9), key::Enter});  // the calendar, then Enter on today
  Check([&] { title = Text(7, 42, 35); });
  Keys({key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(title.substr(0, 7), "Sunday ");
}

// A letter code page 437 cannot hold is not stored; the message line says which and what to type
// instead, and the typing around it goes on.
TEST_F(TapeFormTest, ALetterTheFilesCannotHoldSaysWhatToTypeInstead) {
  AddCategory("Youth");
  std::string message, title;
  Type("J");
  terminal.PushRefusedCharacter(U'\u00D3');  // Ó
  Check([&] {
    message = Text(16, 45, 30);
    title = Text(7, 42, 7);
  });
  Type("VENES");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Type("Youth");
  Keys({key::Enter, key::Enter});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(message, framework::CenteredText("Accented O not stored: type O", 30));
  EXPECT_EQ(title, "J      ") << "what was typed before stays";
  EXPECT_EQ(TAPES.TITLE.Trimmed(), "JVENES");
}

TEST(RefusedCharacterText, NamesTheLetterAndWhatToType) {
  struct Case {
    char32_t character;
    const char* told;
  };
  const Case cases[] = {
      {U'\u00D3', "Accented O not stored: type O"},  // Ó
      {U'\u00C1', "Accented A not stored: type A"},  // Á
      {U'\u00CD', "Accented I not stored: type I"},  // Í
      {U'\u00DA', "Accented U not stored: type U"},  // Ú
      {U'\u0107', "Accented c not stored: type c"},  // ć
      {U'\u0152', "Letter not stored: type OE"},     // Œ
      {U'\u20AC', "Character cannot be stored"},     // the euro sign
      {U'\u4E2D', "Character cannot be stored"},    {0, "Character cannot be stored"},
  };
  for (const Case& c : cases) {
    const std::string told = framework::RefusedCharacterText(c.character);
    EXPECT_EQ(told, c.told) << static_cast<uint32_t>(c.character);
    EXPECT_LE(told.size(), framework::kMessageLineWidth);
  }
}

TEST_F(TapeFormTest, EscWritesNothingAndKeepsTheAction) {
  Type("Not kept");
  Keys({key::Enter, key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionAdd);
  EXPECT_EQ(TAPES.RecordCount().value, 0);
}

TEST_F(TapeFormTest, AChangeByAnotherStationIsNotOverwritten) {
  AddCategory("Adults");
  const int32_t position = AddTape("Original", "Adults", dates::DayNumber(3, 1, 1995));
  // Another station rewrites the tape while this one has the form open.
  Check([&] {
    sermora::TapesFile other;
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other.Get(position).ok());
    other.TITLE = "Theirs";
    ASSERT_TRUE(other.Put().ok());
  });
  Type("Mine");
  Keys({key::CtrlEnter});
  // Centred on the message line, as every message there is.
  Check([&] { EXPECT_EQ(Text(16, 45, 30), "  Changed By Another Station  "); });
  Keys({key::Esc});
  ASSERT_TRUE(TAPES.Get(position).ok());
  result = sermora::TapeForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionChange);
  sermora::TapesFile check;
  ASSERT_TRUE(check.Open(store::Access::kShared).ok());
  ASSERT_TRUE(check.Get(position).ok());
  EXPECT_EQ(check.TITLE.Trimmed(), "Theirs");
}

TEST_F(TapeFormTest, UnknownCategoryOpensTheTableAndEscKeepsTheTypedText) {
  AddCategory("Adults");
  AddCategory("Youth");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Type("Yout");
  Keys({key::Enter});
  Check([&] {
    // The category table beside the field, starting at the first name not below "Yout".
    int select_row = 0, youth_row = 0, adults_row = 0;
    for (int row = 1; row <= 25; ++row) {
      const std::string text = screen::Current().RowText(row);
      if (text.find(" Select ") != std::string::npos) select_row = row;
      if (text.find(" Youth ") != std::string::npos) youth_row = row;
      if (text.find(" Adults ") != std::string::npos) adults_row = row;
    }
    EXPECT_NE(select_row, 0);
    EXPECT_NE(youth_row, 0);
    ASSERT_NE(youth_row, 0);
    // The highlight is on the first name not below "Yout".
    const int bar_column =
        static_cast<int>(screen::Current().RowText(youth_row).find(" Youth ")) + 1;
    EXPECT_EQ(screen::Current().AttrAt(youth_row, bar_column), 0x70);
    if (adults_row != 0) {
      EXPECT_NE(screen::Current().AttrAt(adults_row, bar_column), 0x70);
    }
  });
  Keys({key::Esc});
  Check([&] {
    EXPECT_NE(Text(19, 43, 33).find("Enter the label's category"), std::string::npos);
    EXPECT_EQ(Text(14, 44, 20), "Yout                ");
    EXPECT_NE(screen::Current().RowText(16).find("Label will be Added"), std::string::npos);
  });
  Keys({key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionAdd);
  EXPECT_EQ(TAPES.CATEGORY.Trimmed(), "Yout");
  EXPECT_EQ(TAPES.RecordCount().value, 0);
}

// Another station deletes the category after it was accepted in the field and before the tape is
// written: the tape is not written under a category that no longer exists; the category table
// opens to pick one, and Esc there leaves the form on the category field.
TEST_F(TapeFormTest, ACategoryDeletedElsewhereBeforeTheWriteOpensTheTableInstead) {
  AddCategory("Adults");
  AddCategory("Youth");
  Type("Easter Sunrise");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Type("Youth");
  Keys({key::Enter});
  bool accepted = false, table_at_write = false, back_on_category = false;
  Check([&] {
    accepted = Text(19, 43, 33).find("Enter the service time") != std::string::npos;
    sermora::CategoryFile other;
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other.Get(2).ok());
    ASSERT_EQ(other.CATEGORY.Trimmed(), "Youth");
    ASSERT_TRUE(other.Delete().ok());
  });
  Type("7:00pm");
  Keys({key::CtrlEnter});
  Check([&] { table_at_write = ScreenShows(" Select "); });
  Keys({key::Esc});
  Check([&] {
    back_on_category = Text(19, 43, 33).find("Enter the label's category") != std::string::npos;
  });
  Keys({key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(table_at_write) << "the category table opens instead of the write";
  EXPECT_TRUE(back_on_category);
  EXPECT_EQ(result.action, framework::kActionAdd);
  sermora::TapesFile tapes;
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  EXPECT_EQ(tapes.RecordCount().value, 0) << "no tape under a deleted category";
}

// The lookup word (pseudo-key 5 from a click on "LOOKUP" or "F4" elsewhere) asks for the table
// even when the typed name is a category.
TEST_F(TapeFormTest, TheLookupKeyOpensTheTableEvenForAKnownCategory) {
  AddCategory("Youth");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Type("Youth");
  Keys({key::PseudoLookup});
  bool table_seen = false;
  Check([&] { table_seen = ScreenShows(" Select "); });
  Keys({key::Esc});
  Check([&] {
    EXPECT_NE(Text(19, 43, 33).find("Enter the label's category"), std::string::npos);
    EXPECT_EQ(Text(14, 44, 20), "Youth               ");
  });
  Keys({key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_TRUE(table_seen);
  EXPECT_EQ(result.action, framework::kActionAdd);
  EXPECT_EQ(TAPES.RecordCount().value, 0);
}

TEST_F(TapeFormTest, ACategoryAddedInThePickTableFillsTheTape) {
  // No category yet: the blank category opens the (empty) table; Ins adds one, Enter picks it.
  Type("Mission Sunday");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Check([&] { EXPECT_TRUE(ScreenShows("This table is empty.")); });
  Keys({key::Ins});
  Type("Missions");
  Keys({key::Enter});
  Keys({key::Enter});  // picks the new category
  Check([&] { EXPECT_EQ(Text(14, 44, 20), "Missions            "); });
  Type("10:30am");
  Keys({key::Enter});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(CATEGORY.RecordCount().value, 1);
  ASSERT_TRUE(TAPES.Get(1).ok());
  EXPECT_EQ(TAPES.TITLE.Trimmed(), "Mission Sunday");
  EXPECT_EQ(TAPES.CATEGORY.Trimmed(), "Missions");
  EXPECT_EQ(TAPES.TIME.Trimmed(), "10:30am");
}

TEST_F(TapeFormTest, F9InTheDateFieldOpensTheCalendarAndEnterTypesTheDate) {
  Keys({key::Enter, key::Enter, key::F(9)});
  Check([&] { EXPECT_TRUE(ScreenShows("Su")); });  // the calendar's weekdays
  Keys({key::Enter});                              // today, 22 December 2026 on the test clock
  Check([&] { EXPECT_EQ(Text(8, 68, 8), "12/22/26"); });
  Keys({key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(static_cast<int32_t>(TAPES.DATE), dates::DayNumber(12, 22, 2026));
}

TEST_F(TapeFormTest, F1ShowsTheTapeFormsHelp) {
  std::filesystem::copy_file(SERMORA_HELP_SOURCE, folder.File("SERMORA.HLP"));
  control::SetHelpFile("SERMORA.HLP");
  Keys({key::Enter, key::F(1)});
  Check([&] { EXPECT_TRUE(ScreenShows("Here you type or change one tape")); });
  Keys({key::Esc, key::Esc});
  TAPES.ClearRecord();
  result = sermora::TapeForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionAdd);
}

class CategoryFormTest : public SermoraFormTest {
 protected:
  framework::FormResult result{framework::kActionCancelled, -1};  // what the last form handed back
};

TEST_F(CategoryFormTest, RenamingMovesEveryTapeOfTheOldNameWhateverItsCase) {
  AddCategory("Adults");
  AddCategory("Youth");
  AddTape("One", "Youth", dates::DayNumber(1, 1, 1995));
  AddTape("Two", "youth", dates::DayNumber(2, 1, 1995));
  AddTape("Three", "Adults", dates::DayNumber(3, 1, 1995));
  CATEGORY.CATEGORY = "Youth";
  ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
  for (int i = 0; i < 20; ++i) Keys({key::Del});
  Type("Young Adults");
  Keys({key::Enter});
  result = sermora::CategoryForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(TapesByCategory(),
            (std::vector<std::string>{"Three/Adults", "One/Young Adults", "Two/Young Adults"}));
}

// A form confirmed with the name as it was leaves every tape alone, also the ones whose name is
// written in another letter case (a cascade would rewrite them with the form's spelling).
TEST_F(CategoryFormTest, ConfirmingWithoutEditsTouchesNoTape) {
  AddCategory("Youth");
  AddTape("One", "YOUTH", dates::DayNumber(1, 1, 1995));
  AddTape("Two", "Youth", dates::DayNumber(2, 1, 1995));
  CATEGORY.CATEGORY = "Youth";
  ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
  Keys({key::Enter});
  result = sermora::CategoryForm(framework::kActionChange);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"One/YOUTH", "Two/Youth"}));
}

// Adding writes only the new category, also one whose name is taken already.
TEST_F(CategoryFormTest, AddingASecondCategoryOfTheSameNameIsAllowedAndTouchesNoTape) {
  AddCategory("Youth");
  AddTape("One", "", dates::DayNumber(1, 1, 1995));
  AddTape("Two", "Youth", dates::DayNumber(2, 1, 1995));
  CATEGORY.ClearRecord();
  Type("Youth");
  Keys({key::Enter});
  result = sermora::CategoryForm(framework::kActionAdd);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(CATEGORY.RecordCount().value, 2);
  EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"One/", "Two/Youth"}));
}

TEST_F(CategoryFormTest, DeletingAfterYesDeletesTheCategoryAndItsTapes) {
  AddCategory("Adults");
  AddCategory("Youth");
  AddTape("One", "Youth", dates::DayNumber(1, 1, 1995));
  AddTape("Two", "YOUTH", dates::DayNumber(2, 1, 1995));
  AddTape("Three", "Adults", dates::DayNumber(3, 1, 1995));
  CATEGORY.CATEGORY = "Youth";
  ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
  Check([&] { EXPECT_EQ(Text(8, 27, 15), "Be Very Careful"); });
  Keys({key::Enter});  // "Yes" in the warning box
  Check([&] { EXPECT_TRUE(ScreenShows("Press Enter to Delete Category")); });
  Keys({key::Enter});  // the delete confirmation
  result = sermora::CategoryForm(framework::kActionDelete);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"Three/Adults"}));
  EXPECT_EQ(CATEGORY.RecordCount().value, 1);
  // The warning sounded its two tone pairs.
  int tones = 0;
  for (const auto& beep : terminal.beeps())
    tones += beep.frequency == 500 || beep.frequency == 1000;
  EXPECT_EQ(tones, 4);
}

TEST_F(CategoryFormTest, NoInTheWarningRestartsAtTheMainScreenAndDeletesNothing) {
  AddCategory("Youth");
  AddTape("One", "Youth", dates::DayNumber(1, 1, 1995));
  CATEGORY.CATEGORY = "Youth";
  ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
  Keys({key::Esc});
  bool restarted = false;
  try {
    result = sermora::CategoryForm(framework::kActionDelete);
  } catch (const control::RestartRequest& request) {
    restarted = static_cast<bool>(request.procedure);
  }
  EXPECT_TRUE(restarted);
  EXPECT_EQ(CATEGORY.RecordCount().value, 1);
  EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"One/Youth"}));
}

// F1 at a delete confirmation shows the form's help; the delete then still waits for Enter.
TEST_F(CategoryFormTest, F1AtTheDeleteConfirmationShowsTheHelpOfEachForm) {
  std::filesystem::copy_file(SERMORA_HELP_SOURCE, folder.File("SERMORA.HLP"));
  control::SetHelpFile("SERMORA.HLP");
  AddCategory("Youth");
  const int32_t tape = AddTape("One", "Youth", dates::DayNumber(1, 1, 1995));
  bool tape_help = false, category_help = false, still_asks = false;
  Keys({key::F(1)});
  Check([&] { tape_help = ScreenShows("Here you type or change one tape"); });
  Keys({key::Esc});
  Check([&] { still_asks = ScreenShows("Press Enter to Delete Label"); });
  Keys({key::Esc});
  ASSERT_TRUE(TAPES.Get(tape).ok());
  result = sermora::TapeForm(framework::kActionDelete);
  EXPECT_TRUE(tape_help);
  EXPECT_TRUE(still_asks);
  EXPECT_EQ(result.action, framework::kActionDelete) << "Esc deleted nothing";
  EXPECT_EQ(TAPES.RecordCount().value, 1);

  CATEGORY.CATEGORY = "Youth";
  ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
  Keys({key::Enter, key::F(1)});  // "Yes" in the warning box, then F1
  Check([&] { category_help = ScreenShows("Here you add, rename or delete one category"); });
  Keys({key::Esc, key::Enter});
  result = sermora::CategoryForm(framework::kActionDelete);
  EXPECT_TRUE(category_help);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(CATEGORY.RecordCount().value, 0);
}

// A blank name is refused as a required field is, whether the category is added or renamed:
// nothing is written and no tape (those without a category included) is touched.
TEST_F(CategoryFormTest, ABlankNameIsRefusedAndNothingIsWritten) {
  for (int action : {framework::kActionAdd, framework::kActionChange}) {
    SCOPED_TRACE(action == framework::kActionAdd ? "add" : "change");
    AddCategory("Youth");
    AddTape("One", "", dates::DayNumber(1, 1, 1995));
    AddTape("Two", "Youth", dates::DayNumber(2, 1, 1995));
    CATEGORY.CATEGORY = "Youth";
    ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
    if (action == framework::kActionAdd) CATEGORY.ClearRecord();
    for (int i = 0; i < 20; ++i) Keys({key::Del});
    bool boxed = false;
    Keys({key::Enter});
    Check([&] { boxed = ScreenShows("This field is Required."); });
    Keys({key::Enter});  // the box's Ok: the cursor is back on the name
    Keys({key::Esc});
    result = sermora::CategoryForm(static_cast<int16_t>(action));
    EXPECT_TRUE(boxed);
    EXPECT_EQ(result.action, action);
    EXPECT_EQ(CATEGORY.RecordCount().value, 1);
    CATEGORY.CATEGORY = "Youth";
    EXPECT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
    EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"One/", "Two/Youth"}));
    for (store::RecordFile* file : Files()) {  // empty files for the next case
      std::vector<int32_t> positions;
      ASSERT_TRUE(file->SetRecordOrder(1).ok());
      while (file->Next().ok()) positions.push_back(file->CurrentPosition());
      for (int32_t position : positions) {
        ASSERT_TRUE(file->Get(position).ok());
        ASSERT_TRUE(file->Delete().ok());
      }
    }
  }
}

class ChurchNameFormTest : public SermoraFormTest {};

TEST_F(ChurchNameFormTest, FirstUseLeavesOneBlankRecordEvenAfterEsc) {
  Keys({key::Esc});
  sermora::ChurchNameForm();
  EXPECT_EQ(NAME.RecordCount().value, 1);
  ASSERT_TRUE(NAME.Get(1).ok());
  EXPECT_EQ(NAME.NAME.Trimmed(), "");
}

TEST_F(ChurchNameFormTest, TypedNameIsStoredInRecordOneAndLeftInTheBuffer) {
  Type("First Baptist Church of Springfield");
  Keys({key::Enter});
  sermora::ChurchNameForm();
  EXPECT_EQ(NAME.NAME.Trimmed(), "First Baptist Church of Springfield");
  sermora::NameFile other;
  ASSERT_TRUE(other.Open(store::Access::kShared).ok());
  ASSERT_TRUE(other.Get(1).ok());
  EXPECT_EQ(other.NAME.Trimmed(), "First Baptist Church of Springfield");
  EXPECT_EQ(other.RecordCount().value, 1);
}

TEST_F(ChurchNameFormTest, ANameThatCannotBeReadAgainAfterEscIsNotLeftAsIfStored) {
  Keys({key::Esc});
  sermora::ChurchNameForm();  // the record is there
  Type("Never Stored");
  Check([] {
    // Another station deletes the record while the form is open.
    sermora::NameFile other;
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other.Get(1).ok());
    ASSERT_TRUE(other.Delete().ok());
  });
  Keys({key::Esc});
  std::string stop;
  Check([&] {
    for (int row = 1; row <= screen::kRows; ++row) stop += screen::Current().RowText(row);
  });
  Keys({key::Enter});
  sermora::ChurchNameForm();
  EXPECT_EQ(NAME.NAME.Trimmed(), "");
  EXPECT_NE(stop.find("RECORD NOT FOUND in Name"), std::string::npos) << stop;
}

TEST_F(ChurchNameFormTest, ANameThatCannotBeReadIsReportedAndNotReplacedByASecondRecord) {
  Keys({key::Esc});
  sermora::ChurchNameForm();  // the record is there
  ASSERT_TRUE(NAME.Close().ok());
  {
    // Damage the status byte of slot 1, where the name lives.
    std::fstream data(folder.File("NAME.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    uint8_t header[16] = {};
    data.read(reinterpret_cast<char*>(header), sizeof header);
    const uint32_t first_slot = header[12] | header[13] << 8 | header[14] << 16 | header[15] << 24;
    data.seekp(first_slot);
    data.put('?');
  }
  ASSERT_TRUE(NAME.Open(store::Access::kShared).ok());
  std::string stop;
  Check([&] {
    for (int row = 1; row <= screen::kRows; ++row) stop += screen::Current().RowText(row);
  });
  Keys({key::Enter});
  sermora::ChurchNameForm();
  EXPECT_NE(stop.find("INVALID DATA FILE"), std::string::npos) << stop;
  EXPECT_EQ(NAME.RecordCount().value, 1) << "a second name record was added";
}

class LabelPrintingTest : public SermoraFormTest {
 protected:
  // One tape in the catalog, highlighted (in the record buffer), as on the main screen.
  LabelPrintingTest() {
    setenv("PRN", folder.File("printer.out").c_str(), 1);
    AddTape("Easter Sunrise", "Youth", dates::DayNumber(4, 5, 1993));
  }
  ~LabelPrintingTest() override {
    unsetenv("PRN");
    dos::SetPrinterErrorHandler(dos::AskPrinterError);
  }
  int Chirps() const {
    return static_cast<int>(std::count_if(terminal.beeps().begin(), terminal.beeps().end(),
                                          [](const auto& beep) { return beep.frequency > 0; }));
  }
};

TEST_F(LabelPrintingTest, CopiesTypedInTheBoxArePrinted) {
  TAPES.TITLE = "Easter Sunrise";
  TAPES.SETNO1 = "1";
  TAPES.SETNO2 = "2";
  NAME.NAME = "Grace Chapel";
  Check([&] { EXPECT_EQ(Text(10, 31, 17), "How many copies?:"); });
  Type("3");
  Keys({key::Enter});
  sermora::PrintLabels();
  const std::string copy = sermora::LabelCopy(sermora::CurrentLabelFields());
  EXPECT_EQ(folder.Read("printer.out"), copy + copy + copy);
}

// The box takes two digits: a third is refused as it is typed, and the two stand.
TEST_F(LabelPrintingTest, TheCopiesBoxTakesAtMostTwoDigits) {
  size_t beeps = 0;
  std::string shown;
  Type("999");
  Check([&] {
    beeps = terminal.beeps().size();
    shown = Text(10, 49, 3);
  });
  Keys({key::Enter});
  const sermora::CopiesAnswer asked = sermora::AskCopyCount();
  EXPECT_EQ(asked.choice, sermora::LabelChoice::kCopies);
  EXPECT_EQ(asked.copies, 99);
  EXPECT_EQ(shown, "99 ");
  EXPECT_EQ(beeps, 1u) << "the third digit";
}

// The name another station stored after this one read it is the one printed.
TEST_F(LabelPrintingTest, ALabelCarriesTheChurchNameAnotherStationStoredMeanwhile) {
  NAME.ClearRecord();
  NAME.NAME = "Grace Chapel";
  ASSERT_TRUE(NAME.Add().ok());
  InAnotherProcess([] {
    sermora::NameFile name;
    if (!name.Open(store::Access::kShared).ok() || !name.Get(sermora::kChurchNameRecord).ok()) {
      return false;
    }
    name.NAME = "New Hope Fellowship";
    return name.Put().ok();
  });
  Type("1");
  Keys({key::Enter});
  sermora::PrintLabels();
  const std::string printed = folder.Read("printer.out");
  EXPECT_NE(printed.find("New Hope Fellowship"), std::string::npos);
  EXPECT_EQ(printed.find("Grace Chapel"), std::string::npos);
}

TEST_F(LabelPrintingTest, EscOrZeroPrintsNothing) {
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "0");
    auto answer = [&] {
      if (esc) {
        Type("5");
        Keys({key::Esc});
      } else {
        Type("0");
        Keys({key::Enter});
      }
    };
    answer();
    const sermora::CopiesAnswer asked = sermora::AskCopyCount();
    EXPECT_EQ(asked.choice, sermora::LabelChoice::kCopies);
    EXPECT_EQ(asked.copies, 0);
    answer();
    sermora::PrintLabels();
    EXPECT_FALSE(folder.Exists("printer.out"));
  }
}

TEST_F(LabelPrintingTest, AnEmptyCatalogSendsNothingAndChirps) {
  ASSERT_TRUE(TAPES.Get(1).ok());
  ASSERT_TRUE(TAPES.Delete().ok());
  TAPES.ClearRecord();  // what the table hands over when nothing is highlighted
  const int chirps = Chirps();
  sermora::PrintLabels();  // no box opens: the empty script would end the test with a hang-up
  EXPECT_EQ(Chirps(), chirps + 1);
  EXPECT_FALSE(folder.Exists("printer.out"));
}

// A missing printer asks once per copy only while the user says Fail; Abort (or Esc) in the
// printer-error window stops the print, whatever the copy count.
TEST_F(LabelPrintingTest, AbortInThePrinterErrorWindowStopsTheRemainingCopies) {
  struct Case {
    int answer;
    int windows;
  };
  const Case cases[] = {{'A', 1}, {key::Esc, 1}, {'F', 3}};
  setenv("PRN", folder.File("no-such-folder/printer").c_str(), 1);
  for (const Case& c : cases) {
    int windows = 0;
    Type(c.answer == 'F' ? "3" : "99");
    Keys({key::Enter});
    for (int copy = 0; copy < c.windows; ++copy) {
      Check([&windows] {
        ++windows;
        EXPECT_TRUE(ScreenShows("A Abort    R Retry    I Ignore    F Fail"));
      });
      Keys({c.answer});
    }
    sermora::PrintLabels();
    EXPECT_EQ(windows, c.windows) << c.answer;
    EXPECT_TRUE(terminal.ScriptEmpty()) << c.answer;
  }
}

// A printer command that neither reads nor ends keeps the program waiting: the notice says so
// and Esc gives up the print, so no further copy is tried.
TEST_F(LabelPrintingTest, EscWhileThePrinterStallsGivesUpThePrint) {
  dos::TestEnvironment environment;
  environment.Set("PRN", "|echo started >> " + folder.File("starts") + "; exec sleep 600");
  bool waiting_shown = false;
  Check([&waiting_shown] { waiting_shown = ScreenShows("Waiting for the printer..."); });
  Keys({key::Esc});
  EXPECT_EQ(sermora::SendLabels(5, sermora::CurrentLabelFields(), environment), 0);
  EXPECT_TRUE(waiting_shown);
  EXPECT_TRUE(terminal.ScriptEmpty());
  const std::string starts = folder.Read("starts");
  EXPECT_LE(std::count(starts.begin(), starts.end(), '\n'), 1) << "one copy tried, not five";
}

}  // namespace
}  // namespace sermora_test
