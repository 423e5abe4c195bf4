/*
 * Drives forms with scripted keys on a headless terminal and checks the cells, the bound variables
 * and the field and key that end an accept step. A typical test builds a layout bound to a record,
 * opens it, queues keys, waits, pastes or calls, then runs Accept, which consumes the queue until
 * a field completes or an ending key arrives. The queue must be filled before Accept, because a
 * script that runs out while a step waits ends in EndOfInput. Layouts count positions from the
 * window's corner, while the checks read screen positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dates/dates.h"
#include "tests/screen/headless_fixture.h"

namespace screen {
namespace {

// A small update form: hidden first field, three data fields with a display field between
// them, a hidden completion field and a pause field (the delete confirmation).
struct Record {
  std::string title = "Old title";
  std::string speaker = "Jones";
  // Zero shows as eight blanks in the date field; the refusal test counts on that.
  int32_t date = 0;
  std::string shown = "display";
};

// The layout binds the members of r themselves, so r must outlive a form opened from it. Field
// numbers follow the order of the list and start at 1. With the window at row 5, column 10, a
// field at 2, 10 lands on screen row 5 + 2 - 1 = 6 and column 10 + 10 - 1 = 19.
FormLayout SmallForm(Record& r) {
  FormLayout layout;
  layout.row = 5;
  layout.column = 10;
  layout.height = 8;
  layout.width = 40;
  // This colour also serves a field that passes 0 for its own: field 2 reads back as 0x1F once its
  // edit is over.
  layout.attr = 0x1F;
  layout.decorations.push_back(FrameBox{Rect{1, 1, 8, 40}, BoxStyle::Single, 0});
  layout.decorations.push_back(FixedText{2, 3, "Title:", 0x1E});
  layout.fields = {
      HiddenField(),                                              // 1
      EntryField(2, 10, "@S20", BindText(r.title, 20), 0, 0x70),  // 2
      DisplayField(3, 10, "@S10", BindText(r.shown)),             // 3
      EntryField(4, 10, "@S10", BindText(r.speaker, 10)),         // 4
      EntryField(5, 10, "@D1", BindNumber(r.date)),               // 5
      HiddenField(),                                              // 6 completion
      PauseField(7, 3),                                           // 7 confirmation
  };
  // The last number is the field the spot belongs to. HotSpots() hands the spots out in screen
  // positions, so 4, 10 here becomes 8, 19 there.
  layout.hot_spots = {HotSpot{2, 10, 1, 20, 2}, HotSpot{4, 10, 1, 10, 4}};
  return layout;
}

class AcceptTest : public HeadlessTest {
 protected:
  // Runs accept steps and records (field, key) of each.
  std::vector<std::pair<int, int>> Steps(OpenForm& form, int count) {
    std::vector<std::pair<int, int>> steps;
    for (int i = 0; i < count; ++i) {
      form.Accept();
      // Both values describe the step that has just ended and the next Accept replaces them, so
      // they are read at once. Field() is the field the step ended on, not the one that is current
      // afterwards.
      steps.emplace_back(form.Field(), input::CurrentKeyCode());
    }
    return steps;
  }
  // gtest builds a new fixture for each test, so edits to the record do not carry over. The forms
  // are locals of the test bodies and are gone before this member is.
  Record record;
};

using StepList = std::vector<std::pair<int, int>>;

TEST_F(AcceptTest, FieldsAreVisitedInOrderPassingDisplayFieldsAndCompletingHiddenOnes) {
  OpenForm form(SmallForm(record));
  form.Display();
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Down);
  terminal.PushKey(key::Enter);
  // Three keys serve five steps: the hidden fields 1 and 6 complete by themselves with key code 0,
  // and display field 3 is passed without a step of its own. If a hidden field took a key, the
  // script would run out early.
  const StepList steps = Steps(form, 5);
  EXPECT_EQ(steps, (StepList{{1, 0}, {2, key::Enter}, {4, key::Down}, {5, key::Enter}, {6, 0}}));
  EXPECT_EQ(form.CurrentField(), 7);
}

TEST_F(AcceptTest, UpMovesBackPassingHiddenAndDisplayFields) {
  OpenForm form(SmallForm(record));
  form.Display();
  // Starting at 5 avoids the steps that lead up to it; Select makes a field current without
  // completing the ones before it.
  form.Select(5);
  terminal.PushKey(key::Up);  // 5 -> 4
  terminal.PushKey(key::Up);  // 4 -> 2 (3 is display)
  // The step still ends and reports Up on field 2, even though there is nowhere to go.
  terminal.PushKey(key::Up);  // 2 has nothing editable before it: stays
  const StepList steps = Steps(form, 3);
  EXPECT_EQ(steps, (StepList{{5, key::Up}, {4, key::Up}, {2, key::Up}}));
  EXPECT_EQ(form.CurrentField(), 2);
}

TEST_F(AcceptTest, SelectingADisplayFieldMakesTheFieldAfterItCurrentAtOnce) {
  OpenForm form(SmallForm(record));
  form.Select(3);
  EXPECT_EQ(form.CurrentField(), 4);
  // While the step waits, the current field is the one it started on (nothing moved it).
  std::vector<int> seen;
  input::SetIdleProcedure([&] { seen.push_back(form.CurrentField()); }, 0);
  // The wait gives the idle procedure a chance to run before Enter arrives, so there are samples
  // of the current field to check.
  terminal.PushWait(20);
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(form.Field(), 4);
  // Without a sample the comparison below would hold for two empty vectors and prove nothing.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen, std::vector<int>(seen.size(), 4));
}

TEST_F(AcceptTest, TabAndShiftTabWorkThroughAliases) {
  input::SetAlias(key::Tab, key::Down);
  input::SetAlias(key::ShiftTab, key::Up);
  OpenForm form(SmallForm(record));
  form.Select(2);
  terminal.PushKey(key::Tab);
  terminal.PushKey(key::ShiftTab);
  const StepList steps = Steps(form, 2);
  // The step reports the key an alias stands for, so a form that tests for Down and Up needs no
  // case for Tab and ShiftTab.
  EXPECT_EQ(steps, (StepList{{2, key::Down}, {4, key::Up}}));
  EXPECT_EQ(form.CurrentField(), 2);
}

TEST_F(AcceptTest, CompletingAFieldStoresItsTextAndTheScreenShowsIt) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(2);
  terminal.PushText("New");
  // A queued call runs when the script reaches it, here after the typed text and before Enter, so
  // it sees the field in the middle of the edit.
  terminal.PushCall([&] {
    // While typing, the field shows the edit colours and the typed text.
    EXPECT_EQ(Row(6, 19, 20), "New                 ");
    EXPECT_EQ(Current().AttrAt(6, 19), 0x70);
  });
  terminal.PushKey(key::Enter);
  form.Accept();
  // The text is stored padded to the bound width of 20: three letters and 17 blanks. The first
  // typed letter replaced the old title, so nothing of it is left behind.
  EXPECT_EQ(record.title, "New                 ");
  EXPECT_EQ(Row(6, 19, 20), "New                 ");
  EXPECT_EQ(Current().AttrAt(6, 19), 0x1F);
  EXPECT_EQ(Row(6, 12, 6), "Title:");
  EXPECT_EQ(Current().AttrAt(6, 12), 0x1E);
}

// Nine pasted lines go into the field under the cursor: no line break completes it or the
// form, the part that does not fit is cut with the chirp, and only the Enter pressed after it
// completes the field.
TEST_F(AcceptTest, APasteStaysInTheFieldUnderTheCursor) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(2);
  std::string lines;
  // A line has six characters, and its CR LF pair counts as one space. Three lines make 6 + 1 + 6
  // + 1 + 6 = 20, which fills field 2 exactly; the other six are cut.
  for (int i = 1; i <= 9; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  terminal.PushPaste(lines);
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(terminal.beeps().size(), 1u) << "one chirp for the cut";
  EXPECT_EQ(form.Field(), 2);
  EXPECT_EQ(Row(6, 19, 20), "Line 1 Line 2 Line 3");
  EXPECT_EQ(input::CurrentKeyCode(), key::Enter);
  EXPECT_EQ(record.title, "Line 1 Line 2 Line 3");
  EXPECT_EQ(record.speaker, "Jones") << "nothing went on to the next field";
}

TEST_F(AcceptTest, ATypedCharacterSendsOnlyTheCellsItChanged) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(4);
  // Moving first matters: a character typed into an untouched field replaces its text, which would
  // change more than one cell.
  terminal.PushKey(key::End);  // "Jones": the cursor goes after the s
  // The reset waits until the form is painted and the cursor has moved, so that the count covers
  // the typed character alone.
  terminal.PushCall([&] { terminal.ResetCounters(); });
  terminal.PushText("!");
  terminal.PushCall([&] {
    EXPECT_EQ(terminal.cells_written(), 1);
    EXPECT_EQ(terminal.ShownText(8, 19, 6), "Jones!");
    // The text starts at column 19, so the sixth character goes to column 24 and the cursor to 25.
    EXPECT_EQ(terminal.cursor_column(), 25);
  });
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(record.speaker, "Jones!    ");
}

// This holds while Esc is not an ending key. Field() reports 1, so a form can treat it as a return
// to its hidden first field. The next test registers Esc, and there the step ends on field 4 and
// keeps the typing.
TEST_F(AcceptTest, EscBacksOutAsIfTheFirstFieldWasCompletedAndStoresNothing) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(4);
  terminal.PushText("Smith");
  terminal.PushKey(key::Esc);
  form.Accept();
  EXPECT_EQ(form.Field(), 1);
  EXPECT_EQ(input::CurrentKeyCode(), key::Esc);
  EXPECT_EQ(record.speaker, "Jones");
}

TEST_F(AcceptTest, EndingKeysEndTheStepOnTheCurrentFieldAndKeepTheTyping) {
  AddEndingKey(key::CtrlEnter);
  // Adds a range: key 4 is not registered by itself but ends the step because it lies between 3
  // and 6.
  AddEndingKeys(3, 6);
  AddEndingKey(key::Esc);
  OpenForm form(SmallForm(record));
  form.Display();
  for (int ending : {key::CtrlEnter, 4, key::Esc}) {
    form.Select(4);
    terminal.PushText("Ann");
    terminal.PushKey(ending);
    form.Accept();
    EXPECT_EQ(form.Field(), 4) << ending;
    EXPECT_EQ(input::CurrentKeyCode(), ending);
    EXPECT_EQ(form.CurrentField(), 4) << "an ending key does not move on";
    EXPECT_EQ(record.speaker, "Ann       ");
    // Puts the old name back in the record and on the screen, so that the text stored in one round
    // cannot satisfy the check in the next.
    record.speaker = "Jones";
    form.Display();
  }
  // Ending keys belong to no single form; they stay registered until they are cleared.
  ClearEndingKeys();
  EXPECT_FALSE(IsAlerted(key::CtrlEnter));
}

TEST_F(AcceptTest, KeysThatAreNeitherEditingNorEndingAreIgnored) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(4);
  terminal.PushKey(key::PgDn);
  terminal.PushKey(key::F(5));
  terminal.PushKey(12);  // a pseudo-key that is no ending key here
  terminal.PushKey(key::Enter);
  // One step swallows the three ignored keys and goes on waiting until Enter completes the field.
  form.Accept();
  EXPECT_EQ(form.Field(), 4);
  EXPECT_EQ(input::CurrentKeyCode(), key::Enter);
  // A stored value would be padded to ten characters, so the bare five letters show that nothing
  // was written.
  EXPECT_EQ(record.speaker, "Jones") << "nothing was edited, nothing stored";
}

TEST_F(AcceptTest, ADateFieldTakesSixDigitsAndRefusesWhatIsNoDate) {
  FormLayout layout = SmallForm(record);
  std::vector<std::pair<int, std::string>> refusals;
  // Set before the form is opened from this layout. The callback receives the field number and the
  // text of the reason.
  layout.refused = [&](int field, std::string_view reason) {
    refusals.emplace_back(field, std::string(reason));
  };
  OpenForm form(layout);
  form.Display();
  form.Select(5);
  std::string shown_after_refusal;
  terminal.PushText("003093");  // month 0: refused with a beep, the cursor stays
  terminal.PushKey(key::Enter);
  terminal.PushCall([&] { shown_after_refusal = Row(9, 19, 8); });
  terminal.PushText("010593");  // typed afresh, not after the refused digits
  terminal.PushKey(key::Enter);
  // One step covers both attempts. The first Enter is refused with a beep and a call to refused,
  // and the step goes on; the second stores the date and moves to field 6.
  form.Accept();
  EXPECT_EQ(form.Field(), 5);
  EXPECT_EQ(terminal.beeps().size(), 1u);
  EXPECT_EQ(shown_after_refusal, "        ") << "the field shows its value again";
  EXPECT_EQ(refusals, (std::vector<std::pair<int, std::string>>{{5, "Type the date as mmddyy"}}));
  EXPECT_EQ(record.date, dates::DayNumber(1, 5, 1993));
  // The month shows with a leading blank and the day with a zero, whatever way the digits were
  // typed.
  EXPECT_EQ(Row(9, 19, 8), " 1/05/93");
  EXPECT_EQ(form.CurrentField(), 6);
}

// The two keys end the step on the date field like an ending key, but unlike one they drop the
// typing. The four digits typed here would not make a full date, and they are not refused either.
TEST_F(AcceptTest, KeypadPlusAndMinusEndADateFieldWithoutStoringIt) {
  record.date = dates::DayNumber(3, 1, 1995);
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(5);
  terminal.PushText("0105");
  terminal.PushKey(key::KeypadPlus);
  form.Accept();
  EXPECT_EQ(form.Field(), 5);
  EXPECT_EQ(input::CurrentKeyCode(), key::KeypadPlus);
  EXPECT_EQ(form.CurrentField(), 5) << "the cursor stays for the form to move the date";
  EXPECT_EQ(record.date, dates::DayNumber(3, 1, 1995)) << "the typing is not read";
}

TEST_F(AcceptTest, ATwoDigitYearOfTodayIsThisCentury) {
  OpenForm form(SmallForm(record));
  form.Select(5);
  terminal.PushText("122226");
  terminal.PushKey(key::Enter);
  form.Accept();
  // The year 26 is read as 2026, while the 93 typed in the date refusal test is read as 1993.
  EXPECT_EQ(record.date, dates::DayNumber(12, 22, 2026));
}

TEST_F(AcceptTest, APauseFieldEndsWithAnyKey) {
  OpenForm form(SmallForm(record));
  struct Case {
    int key;
    int next;
  };
  // Letters and Del leave the pause field current, for the form to act on the key. Enter goes past
  // the last field and wraps to 1. Up goes to 5 because field 6 is hidden.
  const Case cases[] = {{'x', 7}, {key::Del, 7}, {key::Enter, 1}, {key::Up, 5}};
  for (const Case& c : cases) {
    // Enter and Up moved the current field in their rounds, so the pause field is chosen again.
    form.Select(7);
    terminal.PushKey(c.key);
    form.Accept();
    EXPECT_EQ(form.Field(), 7) << c.key;
    EXPECT_EQ(input::CurrentKeyCode(), c.key);
    EXPECT_EQ(form.CurrentField(), c.next) << c.key;
  }
}

TEST_F(AcceptTest, UpdateAndDisplayMoveValuesBetweenScreenAndVariables) {
  OpenForm form(SmallForm(record));
  form.Display();
  EXPECT_EQ(form.ScreenText(2), "Old title           ");
  EXPECT_EQ(Row(7, 19, 7), "display");
  record.title = "Changed";
  EXPECT_EQ(form.ScreenText(2), "Old title           ") << "the screen keeps its value";
  // Repaints field 2 from its variable. Until then ScreenText gives what the field held when it
  // was last shown.
  form.Display(2);
  EXPECT_EQ(Row(6, 19, 8), "Changed ");
  AddEndingKey(key::F(1));
  form.Select(2);
  terminal.PushText("Typed");
  terminal.PushKey(key::F(1));
  form.Accept();
  record.title = "overwritten";
  // Copies the other way, from the field's text to the variable, so the value assigned in between
  // is lost.
  form.Update(2);
  EXPECT_EQ(record.title, "Typed               ");
}

TEST_F(AcceptTest, UpdateNeverCutsTheVariableOfADisplayField) {
  // The text has 36 characters and the field shows ten. Writing the field back would lose the
  // other 26.
  record.shown = "a display text longer than its field";
  OpenForm form(SmallForm(record));
  form.Display();
  EXPECT_EQ(Row(7, 19, 10), "a display ");
  form.Update();
  EXPECT_EQ(record.shown, "a display text longer than its field");
}

TEST_F(AcceptTest, AnUneditedEntryFieldLeavesAWiderVariableWhole) {
  std::string wide = "Pastor Johannes Smithfield";
  FormLayout layout;
  layout.fields = {EntryField(1, 1, "@S10", BindText(wide))};
  OpenForm form(layout);
  form.Display();
  // Neither Update nor Enter writes here, because the field has not been edited. The field shows
  // the first ten of 26 characters, and storing them would cut the name.
  form.Update();
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(wide, "Pastor Johannes Smithfield");
  // The field is full, so End stops on its tenth cell, and Backspace there removes that h from
  // "Pastor Joh".
  terminal.PushKey(key::End);
  terminal.PushKey(key::Backspace);
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(wide, "Pastor Jo ");  // an edit stores what the field holds
}

TEST_F(AcceptTest, QueriesGiveScreenPositionsOfFieldsAndHotSpots) {
  OpenForm form(SmallForm(record));
  EXPECT_EQ(form.FieldCount(), 7);
  EXPECT_EQ(form.Kind(3), FieldKind::Display);
  // A number beyond the last field answers as a hidden field instead of failing.
  EXPECT_EQ(form.Kind(99), FieldKind::Hidden);
  EXPECT_EQ(form.FieldRect(2), (Rect{6, 19, 1, 20}));
  EXPECT_EQ(form.FieldRect(5), (Rect{9, 19, 1, 8}));
  // Field 2 covers columns 19 to 19 + 20 - 1 = 38, so 39 is the first column outside it and gives
  // 0.
  EXPECT_EQ(form.FieldAt(6, 38), 2);
  EXPECT_EQ(form.FieldAt(6, 39), 0);
  EXPECT_EQ(form.FieldAt(8, 20), 4);
  const std::vector<HotSpot> spots = form.HotSpots();
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[1].row, 8);
  EXPECT_EQ(spots[1].column, 19);
  EXPECT_EQ(spots[1].field, 4);
}

TEST_F(AcceptTest, FreeFunctionsActOnTheTopForm) {
  OpenForm outer(SmallForm(record));
  Record other;
  {
    // The form opened last becomes the top one, and the free functions work on it. When the inner
    // form goes out of scope, the outer form is on top again.
    OpenForm inner(SmallForm(other));
    EXPECT_EQ(OpenForm::Top(), &inner);
    SelectField(4);
    terminal.PushText("Inner");
    terminal.PushKey(key::Enter);
    AcceptInput();
    EXPECT_EQ(AcceptedField(), 4);
    EXPECT_EQ(CurrentField(), 5);
    EXPECT_EQ(other.speaker, "Inner     ");
  }
  EXPECT_EQ(OpenForm::Top(), &outer);
  EXPECT_EQ(record.speaker, "Jones");
  SelectField(2);
  EXPECT_EQ(CurrentField(), 2);
}

TEST_F(AcceptTest, AFieldChosenWhileWaitingGetsTheKey) {
  // The mouse kit selects another field from the idle procedure while the accept step waits.
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(2);
  bool moved = false;
  input::SetIdleProcedure(
      [&] {
        // Waiting for both letters keeps the jump from splitting them between two fields. The
        // moved flag limits it to one jump.
        if (!moved && form.CurrentField() == 2 && form.ScreenText(2).starts_with("Ab")) {
          form.Select(4);
          moved = true;
        }
      },
      0);
  terminal.PushText("Ab");
  terminal.PushWait(10);
  terminal.PushText("Zed");
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_TRUE(moved);
  // The step began on field 2 but ends on 4, since the keys after the jump, Enter included, go to
  // the newly chosen field.
  EXPECT_EQ(form.Field(), 4);
  EXPECT_EQ(record.title, "Ab                  ") << "what was typed before the move is kept";
  EXPECT_EQ(record.speaker, "Zed       ");
}

TEST_F(AcceptTest, AFieldChosenWhileWaitingEndsTheStepWithAnEndingKey) {
  AddEndingKey(key::PseudoMouseJump);
  OpenForm form(SmallForm(record));
  form.Select(2);
  input::SetIdleProcedure(
      [&] {
        // Selecting field 4 makes this test false, so the key is stuffed once.
        if (form.CurrentField() == 2) {
          form.Select(4);
          input::StuffKey(key::PseudoMouseJump);
        }
      },
      0);
  terminal.PushWait(10);
  form.Accept();
  // An ending key is credited to the field the step was on when the jump came, while
  // CurrentField() already gives the new one. With an ordinary key, as in the test above, both
  // follow the jump.
  EXPECT_EQ(form.Field(), 2);
  EXPECT_EQ(input::CurrentKeyCode(), key::PseudoMouseJump);
  EXPECT_EQ(form.CurrentField(), 4);
}

TEST_F(AcceptTest, HangUpWhileWaitingUnwindsAndTheWindowCloses) {
  // Taken before the form opens, to compare with the screen after the exception has destroyed the
  // form.
  const Image before = Current().Save();
  try {
    OpenForm form(SmallForm(record));
    form.Display();
    form.Select(2);
    terminal.PushText("x");
    // No key follows the x, so the step throws EndOfInput. The typed letter is not stored on the
    // way out.
    form.Accept();
    FAIL() << "the accept step must end with EndOfInput";
  } catch (const input::EndOfInput&) {
  }
  EXPECT_EQ(Current().Save(), before);
  EXPECT_EQ(record.title, "Old title");
}

TEST_F(AcceptTest, InsKeyTogglesInsertModeAcrossFields) {
  OpenForm form(SmallForm(record));
  form.Display();
  form.Select(2);
  terminal.PushKey(key::Ins);
  // Moves off the first cell, so the X goes in after the O; as a first key it would replace the
  // title.
  terminal.PushKey(key::Right);
  terminal.PushText("X");
  terminal.PushCall([&] { EXPECT_TRUE(terminal.cursor_block()); });
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(record.title, "OXld title          ");
  // The mode outlives the field and the step; it is not part of the form.
  EXPECT_TRUE(InsertMode());
}

// A window with two choice fields, as the report definition form has them.
struct Settings {
  // A blank value matches no option, so no option is painted as chosen.
  std::string port = "";
  std::string parity = "E";
};

// The window sits at 1, 1, so positions in it equal screen positions. An option is given as its
// text, row and column. The form stores into s, which must outlive it.
FormLayout ChoiceForm(Settings& s) {
  FormLayout layout;
  layout.row = 1;
  layout.column = 1;
  layout.height = 5;
  layout.width = 60;
  layout.attr = 0x3F;
  layout.fields = {
      HiddenField(),
      ChoiceField({{"LPT1", 2, 10}, {"LPT2", 2, 18}, {"LPT3", 2, 26}}, BindText(s.port, 4), 0x30,
                  0x70),
      ChoiceField({{"N", 3, 10}, {"E", 3, 15}, {"O", 3, 20}}, BindText(s.parity, 1), 0x30, 0x70),
  };
  return layout;
}

class ChoiceTest : public HeadlessTest {
 protected:
  Settings settings;
};

TEST_F(ChoiceTest, LeftAndRightMoveThroughTheOptionsAndTheChoiceIsVisible) {
  struct Case {
    const char* start;
    std::vector<int> keys;
    const char* stored;
  };
  // The last key of a row ends the step. Right and Left wrap around, and from a blank value both
  // go to the first option. Home and End take the first and last. A letter of either case goes to
  // the next option that starts with it: from LPT1, 'L' then 'l' reach LPT3.
  const Case cases[] = {
      {"", {key::Right, key::Down}, "LPT1"},
      {"", {key::Left, key::Down}, "LPT1"},
      {"", {key::Enter}, ""},
      {"", {key::Down}, ""},
      {"LPT1", {key::Right, key::Right, key::Enter}, "LPT3"},
      {"LPT1", {key::Left, key::Enter}, "LPT3"},
      {"LPT3", {key::Right, key::Down}, "LPT1"},
      {"LPT2", {key::Up}, "LPT2"},
      {"LPT1", {key::End, key::Down}, "LPT3"},
      {"LPT3", {key::Home, key::Down}, "LPT1"},
      {"", {'l', key::Down}, "LPT1"},
      {"LPT1", {'L', 'l', key::Down}, "LPT3"},
      {"LPT2", {'x', key::Down}, "LPT2"},
  };
  for (const Case& c : cases) {
    settings.port = c.start;
    OpenForm form(ChoiceForm(settings));
    form.Display();
    form.Select(2);
    for (int k : c.keys) terminal.PushKey(k);
    form.Accept();
    // Strips trailing blanks before comparing. For a blank value find_last_not_of gives npos, and
    // npos + 1 wraps to 0, which leaves an empty string.
    EXPECT_EQ(settings.port.substr(0, settings.port.find_last_not_of(' ') + 1), c.stored)
        << c.start;
    EXPECT_EQ(form.Field(), 2);
  }
}

TEST_F(ChoiceTest, TheChosenOptionShowsInItsColourAndClicksFindIt) {
  OpenForm form(ChoiceForm(settings));
  form.Display();
  EXPECT_EQ(Current().AttrAt(3, 15), 0x70);  // "E" chosen
  EXPECT_EQ(Current().AttrAt(3, 10), 0x30);
  EXPECT_EQ(Current().AttrAt(2, 10), 0x30);  // blank port: nothing chosen
  EXPECT_EQ(form.FieldAt(3, 20), 3);
  // OptionAt takes the field, then the screen row and column, and counts options from 1. O is the
  // third, one cell wide, so column 21 gives 0.
  EXPECT_EQ(form.OptionAt(3, 3, 20), 3);
  EXPECT_EQ(form.OptionAt(3, 3, 21), 0);
  // LPT2 ends at column 21 and LPT3 starts at 26.
  EXPECT_EQ(form.FieldAt(2, 23), 0) << "between options is no field";
  form.Select(3);
  terminal.PushKey(key::Right);
  // The colours move with the key, before Enter completes the field.
  terminal.PushCall([&] {
    EXPECT_EQ(Current().AttrAt(3, 20), 0x70);
    EXPECT_EQ(Current().AttrAt(3, 15), 0x30);
  });
  terminal.PushKey(key::Enter);
  form.Accept();
  EXPECT_EQ(settings.parity, "O");
}

// A table's point field over five rows with three filled.
class PointTest : public HeadlessTest {
 protected:
  FormLayout TableForm() {
    FormLayout layout;
    layout.row = 2;
    layout.column = 2;
    layout.height = 8;
    layout.width = 20;
    layout.attr = 0x07;
    PointRows rows;
    rows.height = 5;
    rows.width = 10;
    rows.bar_attr = 0x70;
    // Both callbacks read filled when they are called, so a test can set it after the fixture is
    // built.
    rows.row_text = [this](int r) { return r <= filled ? "row " + std::to_string(r) : ""; };
    rows.row_count = [this] { return filled; };
    layout.fields = {HiddenField(), DisplayField(1, 1, "@S5", BindText(locator)),
                     PointField(3, 2, rows, BindNumber(current_row))};
    return layout;
  }
  int filled = 3;
  int current_row = 1;
  std::string locator;
};

TEST_F(PointTest, UpAndDownMoveTheBarAndEndAtTheEdges) {
  struct Case {
    int start_row;
    std::vector<int> keys;
    int end_key;
    int end_row;
  };
  // Keys that move the bar stay inside the step; the one that finds no row to go to ends it. From
  // row 1, two Downs reach row 3 and the third ends the step, because three rows are filled
  // although five are shown. Enter, letters and PgDn end it without moving the bar.
  const Case cases[] = {
      {1, {key::Down, key::Down, key::Down}, key::Down, 3},
      {3, {key::Up, key::Up, key::Up}, key::Up, 1},
      {2, {key::Enter}, key::Enter, 2},
      {2, {'g'}, 'g', 2},
      {1, {key::Down, key::PgDn}, key::PgDn, 2},
  };
  for (const Case& c : cases) {
    current_row = c.start_row;
    OpenForm form(TableForm());
    form.Display();
    form.Select(3);
    for (int k : c.keys) terminal.PushKey(k);
    form.Accept();
    EXPECT_EQ(form.Field(), 3);
    EXPECT_EQ(input::CurrentKeyCode(), c.end_key);
    EXPECT_EQ(current_row, c.end_row);
    EXPECT_EQ(form.CurrentField(), 3) << "the table stays current";
    // Only the bar row is painted in the bar colour.
    for (int r = 1; r <= 5; ++r) {
      // The point field starts at screen row 2 + 3 - 1 = 4, column 2 + 2 - 1 = 3.
      EXPECT_EQ(Current().AttrAt(4 + r - 1, 3), r == c.end_row ? 0x70 : 0x07) << r;
    }
  }
}

TEST_F(PointTest, AnEmptyTableEndsWithEveryKeyAndShowsNoBar) {
  filled = 0;
  OpenForm form(TableForm());
  form.Display();
  form.Select(3);
  terminal.PushKey(key::Down);
  form.Accept();
  EXPECT_EQ(input::CurrentKeyCode(), key::Down);
  // current_row is still 1, yet the first row keeps the window colour because there is no row to
  // mark.
  EXPECT_EQ(Current().AttrAt(4, 3), 0x07);
}

TEST_F(PointTest, RowsShowTheirTextCutToTheWidth) {
  OpenForm form(TableForm());
  form.Display();
  EXPECT_EQ(Row(4, 3, 10), "row 1     ");
  EXPECT_EQ(Row(6, 3, 10), "row 3     ");
  EXPECT_EQ(Row(7, 3, 10), "          ");
  EXPECT_EQ(form.FieldRect(3), (Rect{4, 3, 5, 10}));
  // The field covers rows 4 to 8 and columns 3 to 12, so its last cell belongs to it even though
  // that row is empty.
  EXPECT_EQ(form.FieldAt(8, 12), 3);
}

TEST_F(AcceptTest, AFormWithoutPlacementIsCentred) {
  FormLayout layout;
  layout.height = 5;
  layout.width = 20;
  OpenForm form(layout);
  // On 25 rows by 80 columns the middle is (25 - 5) / 2 + 1 = 11 and (80 - 20) / 2 + 1 = 31. A
  // position given to the constructor takes the place of centring.
  EXPECT_EQ(form.rect(), (Rect{11, 31, 5, 20}));
  OpenForm placed(layout, 3, 4);
  EXPECT_EQ(placed.rect(), (Rect{3, 4, 5, 20}));
}

TEST_F(AcceptTest, AcceptWithoutAFormWaitsForOneKey) {
  terminal.PushKey('q');
  AcceptInput();
  EXPECT_EQ(AcceptedField(), 0);
  EXPECT_EQ(input::CurrentKeyCode(), 'q');
}

}  // namespace
}  // namespace screen

namespace screen {
namespace {

// A window over a picture that mostly shows through, with its fields on top (the tape form).
class TransparentFormTest : public HeadlessTest {};

TEST_F(TransparentFormTest, FieldsAndBlankedCellsCoverThePictureTheRestShowsThrough) {
  // Dots in a colour of their own make it plain which cells still show the picture.
  for (int r = 1; r <= kRows; ++r) Current().Write(r, 1, std::string(kColumns, '.'), 0x06);
  std::string title = "Sunday service";
  FormLayout layout;
  layout.row = 7;
  layout.column = 23;
  layout.height = 3;
  layout.width = 20;
  layout.attr = 0x0F;
  // The holes are columns 1 to 5 of the three rows and the rest of row 3. What the window covers
  // by itself is columns 6 to 20 of rows 1 and 2.
  layout.transparent = {Rect{1, 1, 3, 5}, Rect{3, 6, 1, 15}};
  layout.decorations.push_back(FilledArea{Rect{2, 5, 1, 1}, ' ', 0});  // blanked inside a hole
  layout.fields = {HiddenField(), EntryField(1, 3, "@S10", BindText(title, 10))};
  const Image before = Current().Save();
  {
    OpenForm form(layout);
    form.Display();
    // The entry field begins at column 3, inside the hole, and still covers the picture: two dots,
    // ten cells of text, then eight window blanks.
    EXPECT_EQ(Row(7, 23, 20), "..Sunday ser        ");
    // Column 5 lies in the hole too, but the filled area blanks it, which leaves four dots.
    EXPECT_EQ(Row(8, 23, 20), "....                ");
    EXPECT_EQ(Row(9, 23, 20), "....................");
    EXPECT_EQ(Current().AttrAt(9, 30), 0x06) << "the picture keeps its colours";
    EXPECT_EQ(Current().AttrAt(8, 30), 0x0F);
  }
  EXPECT_EQ(Current().Save(), before);
}

}  // namespace
}  // namespace screen
