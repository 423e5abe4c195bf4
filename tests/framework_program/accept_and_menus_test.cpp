/*
 * Tests of the accept step, the placement of windows, the check boxes and choice fields of a form,
 * and the colouring of hot letters. Each form test scripts keys, clicks, waits and callbacks on a
 * headless terminal, then runs a small form loop that calls AcceptStep until it returns kLeave.
 * The callbacks run while a step waits, so they see the state in mid-wait; the vectors a loop
 * returns show what each step gave. The accept state, the idle procedure and the menu tables are
 * shared by the whole program, so a test must set what it relies on before its loop starts.
 */
#include "framework/accept_step.h"
#include "framework/menus.h"
#include "framework/mouse_idle.h"
#include "framework/open_screen.h"
#include "framework_fixture.h"

namespace framework_test {
namespace {

// A window of four entry fields on rows 2 to 5, at screen row 5, column 10.
class AcceptStepTest : public FrameworkTest {
 protected:
  // Field rows and columns count from 1 inside the window, so a field's screen place is the
  // window's plus its own less 1. Field 4 at row 5, column 3 stands at screen row 5+5-1 = 9,
  // columns 12 to 16, which is why the tests click at (9, 13).
  AcceptStepTest() {
    input::SetIdleProcedure(framework::IdleProcedureFor(state), 0);
    layout.row = 5;
    layout.column = 10;
    layout.height = 8;
    layout.width = 30;
    for (int i = 0; i < 4; ++i) {
      layout.fields.push_back(screen::EntryField(2 + i, 3, "@S5", screen::BindText(values[i], 5)));
    }
  }
  // Runs accept steps until one returns leave, noting (field, key, outcome) of each, and the
  // clicked field each reached.
  struct Step {
    int field, key;
    framework::AcceptOutcome result;
    bool operator==(const Step&) const = default;
  };
  // The one target variable is handed to every step, which lets a run towards a clicked field go
  // on over several steps. The limit ends a loop that never gets kLeave, so a wrong outcome shows
  // as a wrong count of steps, not as a hang. The window stays open until the return, and reached
  // keeps growing if a test calls this more than once.
  std::vector<Step> RunSteps(int limit = 20) {
    std::unique_ptr<screen::OpenForm> form = framework::OpenWindow(layout, 0, &rect);
    std::vector<Step> steps;
    int16_t target = 0;
    for (int i = 0; i < limit; ++i) {
      const framework::AcceptResult step = framework::AcceptStep(target, "TESTFORM", rect);
      EXPECT_EQ(step.field, screen::AcceptedField());
      steps.push_back({step.field, step.key, step.outcome});
      reached.push_back(step.clicked_field_reached);
      if (step.outcome == framework::AcceptOutcome::kLeave) break;
    }
    return steps;
  }
  // A key as it arrives: pseudo-keys come only from the mouse kit, which stuffs them.
  void Press(int code) {
    // The key is stuffed from a callback between two waits, so it arrives while a step is already
    // waiting for input.
    if (key::IsPseudo(code)) {
      terminal.PushWait(1);
      terminal.PushCall([code] { input::StuffKey(code); });
      terminal.PushWait(1);
    } else {
      terminal.PushKey(code);
    }
  }

  framework::AcceptState& state = framework::AcceptStepState();
  screen::FormLayout layout;
  screen::Rect rect;
  std::string values[4] = {"     ", "     ", "     ", "     "};
  std::vector<int> reached;
};

TEST_F(AcceptStepTest, LeavingKeysAndTheStateEachStepLeaves) {
  struct Case {
    int key;
    int field;
  };
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (int leave_key : {key::CtrlEsc, static_cast<int>(key::PseudoExit), key::Esc}) {
    terminal.PushKey(key::Enter);
    Press(leave_key);
    std::vector<Step> steps = RunSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (Step{1, key::Enter, framework::AcceptOutcome::kHandle}));
    EXPECT_EQ(steps[1].result, framework::AcceptOutcome::kLeave) << leave_key;
    EXPECT_EQ(steps[1].key, leave_key);
  }
  // The window stands at row 5, column 10, so one opened after it without a place of its own would
  // go to row 7, column 12.
  EXPECT_EQ(state.next_window, (framework::WindowPlace{rect.row + 2, rect.column + 2}));
  EXPECT_EQ(state.form_name, "TESTFORM");
  EXPECT_FALSE(state.waiting);
}

TEST_F(AcceptStepTest, TheStateShowsAFormWaitingWhileTheStepWaits) {
  terminal.PushWait(1);
  // These expectations run inside the step's wait; after RunSteps returns, waiting is false again
  // and could not be checked.
  terminal.PushCall([this] {
    EXPECT_TRUE(state.waiting);
    EXPECT_EQ(state.start_field, 1);
    EXPECT_EQ(state.form_name, "TESTFORM");
  });
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_FALSE(state.waiting);
  EXPECT_EQ(state.highlight_field, -1) << "the idle loop saw the wait end";
}

TEST_F(AcceptStepTest, TheProcedureNameIsKeptToTwelveCharacters) {
  terminal.PushKey(key::Esc);
  std::unique_ptr<screen::OpenForm> form = framework::OpenWindow(layout, 0, &rect);
  int16_t target = 0;
  (void)framework::AcceptStep(target, "VERIFYDELETEBOX", rect);
  // The name given has 15 letters; the last three, BOX, are cut off.
  EXPECT_EQ(state.form_name, "VERIFYDELETE");
}

TEST_F(AcceptStepTest, ARestartAskedWhileTheFormWaitsRestartsTheStepOnce) {
  bool asked = false;
  // A global key handler in front of the idle loop, as the main screen's preview has one.
  input::SetIdleProcedure(
      [this, &asked] {
        // The request is made only while a form waits, and the flag keeps later idle calls from
        // asking again, which would restart the step over and over. The stuffed key is what ends
        // the wait.
        if (state.waiting && !asked) {
          asked = true;
          state.restart_asked = true;
          input::StuffKey(key::PseudoRestart);
        }
        // This procedure replaces the one the fixture installed, so it must do the normal idle
        // work itself.
        framework::IdleWhileWaiting(state);
      },
      0);
  // The wait comes before Enter so that the idle procedure runs, and asks for its restart, while
  // field 1 is still waiting.
  terminal.PushWait(1);
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].result, framework::AcceptOutcome::kRestart);
  EXPECT_FALSE(state.restart_asked) << "taken once";
  EXPECT_EQ(steps[1], (Step{1, key::Enter, framework::AcceptOutcome::kHandle}));
  EXPECT_EQ(steps[2].result, framework::AcceptOutcome::kLeave);
}

TEST_F(AcceptStepTest, QuitEndsTheProgram) {
  Press(key::PseudoQuit);
  bool returned = false;
  // The quit leaves RunSteps without returning to the lambda, so the flag stays false, and
  // RunMainProcedure turns it into exit code 0.
  int code = control::RunMainProcedure([&] {
    RunSteps();
    returned = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(returned);
}

TEST_F(AcceptStepTest, CtrlEnterCompletesEveryFollowingFieldByItself) {
  terminal.PushKey(key::CtrlEnter);  // on field 1
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  std::vector<int> fields;
  for (const Step& step : steps) fields.push_back(step.field);
  // Ctrl-Enter on 1, then 2, 3 and 4 complete by themselves, then the user's Esc backs out.
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(AcceptStepTest, AClickOnALaterFieldRunsTheFieldsBetween) {
  terminal.PushWait(1);
  terminal.PushClick(9, 13);  // field 4, on the window's row 5
  terminal.PushWait(1);
  terminal.PushCall([] { EXPECT_EQ(screen::CurrentField(), 4); });
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  // Stops the test here if there are too few steps, since the lines below index up to steps[4].
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[0].key, key::PseudoMouseJump);
  EXPECT_EQ(steps[0].result, framework::AcceptOutcome::kRestart);
  EXPECT_EQ(steps[1], (Step{1, key::Enter, framework::AcceptOutcome::kHandle}));
  EXPECT_EQ(steps[2], (Step{2, key::Enter, framework::AcceptOutcome::kHandle}));
  EXPECT_EQ(steps[3], (Step{3, key::Enter, framework::AcceptOutcome::kHandle}));
  EXPECT_EQ(steps[4].result, framework::AcceptOutcome::kLeave);
  // The step that brought the cursor to the clicked field says so, and only that one.
  EXPECT_EQ(reached, (std::vector<int>{0, 0, 0, 4, 0}));
}

TEST_F(AcceptStepTest, AStepThatStartsOnADisplayFieldIsNoMouseMove) {
  // Field 1 can no longer take the cursor, so the step starts on field 2. That difference between
  // the field asked for and the field reached must not be taken for a click, or the first step
  // would be a restart.
  layout.fields[0] = screen::DisplayField(2, 3, "@S5", screen::BindText(values[0], 5));
  terminal.PushWait(50);  // the idle loop runs while the step waits on field 2
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], (Step{2, key::Enter, framework::AcceptOutcome::kHandle}));
  EXPECT_EQ(state.start_field, 3);
}

TEST_F(AcceptStepTest, AClickOnAnEarlierFieldMovesThereAtOnce) {
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Enter);  // now on field 3
  terminal.PushWait(1);
  terminal.PushClick(6, 13);  // field 1
  terminal.PushWait(1);
  terminal.PushCall([] { EXPECT_EQ(screen::CurrentField(), 1); });
  terminal.PushKey(key::Esc);
  std::vector<Step> steps = RunSteps();
  // Two Enters, the jump and Esc: going back completes no field in between, unlike a click further
  // on.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[2].key, key::PseudoMouseJump);
  EXPECT_EQ(steps[2].result, framework::AcceptOutcome::kRestart);
  EXPECT_FALSE(state.mouse_moved_cursor);
  EXPECT_EQ(reached, (std::vector<int>{0, 0, 0, 0})) << "no run towards a target";
}

TEST(Placement, WindowsStayOnTheScreen) {
  struct Case {
    int place, size, limit, expected;
  };
  // A place of 0 is kept and anything else below 1 becomes 1. When place plus size reaches the
  // limit, the result is limit - size + 1: 15+10 reaches 25, giving 16, while 14+10 does not and
  // stays. A size of 30 in 25 would give -4, which is raised to 1.
  const Case cases[] = {
      {0, 10, 25, 0},  // the window's own place
      {-3, 10, 25, 1},  {1, 10, 25, 1},   {14, 10, 25, 14},
      {15, 10, 25, 16},  // reaching the last line: moved to end on it
      {20, 10, 25, 16}, {70, 27, 80, 54}, {5, 30, 25, 1},  // taller than the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::ClampPlacement(c.place, c.size, c.limit), c.expected)
        << c.place << " " << c.size;
  }
}

class OpenScreen : public FrameworkTest {};

TEST_F(OpenScreen, PlacementAppliesToWindowsWithoutAPlaceOfTheirOwn) {
  screen::FormLayout floating;
  floating.height = 6;
  floating.width = 20;
  floating.fields = {screen::PauseField()};
  screen::FormLayout fixed = floating;
  fixed.row = 3;
  fixed.column = 4;
  framework::AcceptStepState().next_window = {22, 7};
  screen::Rect rect;
  {
    auto form =
        framework::OpenWindow(floating, framework::kShadowRight | framework::kShadowBottom, &rect);
    EXPECT_EQ(form->rect(), (screen::Rect{20, 7, 6, 20}));
    EXPECT_EQ(rect, (screen::Rect{20, 7, 5, 19}));
  }
  auto form = framework::OpenWindow(fixed, 0, &rect);
  EXPECT_EQ(rect, (screen::Rect{3, 4, 6, 20}));
}

// A form with a check box as field 2 and a choice field as field 3.
class Menus : public FrameworkTest {
 protected:
  Menus() {
    input::SetIdleProcedure(framework::IdleProcedureFor(framework::AcceptStepState()), 0);
    layout.row = 4;
    layout.column = 10;
    layout.height = 8;
    layout.width = 40;
    layout.fields = {
        screen::HiddenField(),
        screen::EntryField(2, 3, "@S1", screen::BindText(mark_shown, 1)),
        screen::ChoiceField({{"Printer", 4, 3}, {"Screen", 4, 13}, {"File", 4, 23}},
                            screen::BindText(choice_shown, 7)),
        screen::PauseField(6, 3),
    };
    // The table counts from 0 and fields from 1, so entry 1 makes field 2 a check box; CHECK_MARKS
    // is read with the same index.
    framework::TOGGLE_FIELDS[1] = true;
  }
  // A form loop that keeps the check box and the choice in step; returns the check box's
  // variable after each event.
  std::vector<std::string> Run() {
    screen::Rect rect;
    auto form = framework::OpenWindow(layout, 0, &rect);
    std::vector<std::string> seen;
    int16_t target = 0;
    for (int i = 0; i < 12; ++i) {
      kits::ClearMouseEvent();
      const framework::AcceptResult step = framework::AcceptStep(target, "MENUFORM", rect);
      if (step.outcome == framework::AcceptOutcome::kLeave) break;
      // A restarted step completed no field, so nothing is bound or noted for it.
      if (step.outcome == framework::AcceptOutcome::kRestart) continue;
      framework::BindMenuField(2, tick);
      framework::BindMenuField(3, choice);
      framework::BindMenuField(40, far_field);
      // The mark is copied only after the binding has settled the check box, and must be in place
      // before the fields are drawn again.
      mark_shown = std::string(1, framework::CHECK_MARKS[1]);
      screen::ShowFieldsOnScreen();
      seen.push_back(tick);
    }
    return seen;
  }

  screen::FormLayout layout;
  std::string mark_shown = " ", choice_shown = "       ";
  std::string tick = " ", choice = "Printer", far_field = "abc";
};

TEST_F(Menus, SpaceTicksAndClearsACheckBoxAndTheCursorStays) {
  terminal.PushKey(' ');
  terminal.PushCall([] { EXPECT_EQ(screen::CurrentField(), 2); });
  terminal.PushKey(' ');
  terminal.PushKey(key::Esc);
  std::vector<std::string> seen = Run();
  // The first entry comes before any key is read; each space then adds one, and Esc adds none.
  EXPECT_EQ(seen, (std::vector<std::string>{" ", "X", " "}));
  EXPECT_EQ(far_field, "abc") << "field 40 is never a check box";
}

TEST_F(Menus, AValueOnOpeningShowsTickedAndIsStoredAsX) {
  tick = "yes";
  terminal.PushKey(key::Esc);
  std::vector<std::string> seen = Run();
  // The stored mark keeps the variable's length of three, so blanks follow the X.
  EXPECT_EQ(seen, (std::vector<std::string>{"X  "}));
}

TEST_F(Menus, AClickOnACheckBoxFlipsItOnce) {
  kits::SetToggleFieldTest(framework::IsToggleField);
  terminal.PushWait(1);
  // The check box is at row 4+2-1 = 5, column 10+3-1 = 12.
  terminal.PushClick(5, 12);
  terminal.PushWait(1);
  terminal.PushKey(key::Esc);
  std::vector<std::string> seen = Run();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "X");
}

TEST(HotLetters, PaintKeepsTheBackgroundAndRestoreGivesTheOldColourBack) {
  term::HeadlessBackend terminal;
  screen::AttachBackend(&terminal);
  screen::Screen& screen = screen::Current();
  screen.Clear(0x17);
  screen.Write(3, 10, "Add Change", 0x47);  // grey on red
  screen::Rect window{3, 10, 1, 20};
  framework::HOT_LETTER_COLOR = 14;
  // A call with a list registers it for the window, and one with nullopt works on the registered
  // list. The letters checked are at the window's columns 1 and 5, which are screen columns 10 and
  // 14.
  framework::HighlightMenuLetters(std::string("\x01\x01\x01\x05"), &window);
  framework::HighlightMenuLetters(std::nullopt);
  // Only the foreground half changes: 0x47 with colour 14 gives 0x4E, so the red background stays.
  EXPECT_EQ(screen.AttrAt(3, 10), 0x4E);
  EXPECT_EQ(screen.AttrAt(3, 14), 0x4E);
  EXPECT_EQ(screen.CharAt(3, 14), 'C');
  EXPECT_EQ(screen.AttrAt(3, 11), 0x47);
  framework::HighlightMenuLetters(std::nullopt, nullptr, true);
  EXPECT_EQ(screen.AttrAt(3, 10), 0x47);
  // An empty list, as every screen registers, colours nothing.
  framework::HighlightMenuLetters(std::string_view());
  framework::HighlightMenuLetters(std::nullopt);
  EXPECT_EQ(screen.AttrAt(3, 10), 0x47);
  // This test has no fixture to clean up, so it resets the globals it changed and detaches the
  // backend before that local object is destroyed.
  framework::ResetGlobals();
  screen::AttachBackend(nullptr);
}

}  // namespace
}  // namespace framework_test

namespace framework_test {
namespace {

TEST_F(Menus, SpaceIsTypedAsUsualInATextFieldAfterACheckBox) {
  std::string words = "     ";
  // Takes the place of the choice field as field 3, which has no entry set in TOGGLE_FIELDS, so a
  // space there is plain text.
  layout.fields[2] = screen::EntryField(4, 3, "@S5", screen::BindText(words, 5));
  terminal.PushKey(' ');         // ticks the box
  terminal.PushKey(key::Enter);  // on to the text field
  terminal.PushText("a b");
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Esc);
  std::vector<std::string> seen = Run();
  EXPECT_EQ(words, "a b  ");
  EXPECT_EQ(tick, "X");
}

}  // namespace
}  // namespace framework_test

namespace framework_test {
namespace {

TEST_F(Menus, AClickOnAnOptionChoosesItAtOnce) {
  kits::SetToggleFieldTest(framework::IsToggleField);
  terminal.PushWait(1);
  // "Screen" begins at row 4+4-1 = 7, column 10+13-1 = 22, so column 23 is its second letter;
  // "File" begins at column 32.
  terminal.PushClick(7, 23);  // "Screen", while the cursor is on the check box
  terminal.PushWait(1);
  terminal.PushCall([this] {
    EXPECT_EQ(screen::CurrentField(), 3);
    EXPECT_EQ(choice_shown, "Screen ");
  });
  terminal.PushWait(1);
  terminal.PushClick(7, 33);  // "File", now on the choice field itself
  terminal.PushWait(1);
  terminal.PushKey(key::Esc);
  Run();
  EXPECT_EQ(framework::Trimmed(choice), "File");
  EXPECT_EQ(tick, " ") << "the check box was not touched";
}

}  // namespace
}  // namespace framework_test
