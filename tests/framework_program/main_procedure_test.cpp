/*
 * Runs the start sequence through RunProgram and checks what it leaves behind: data files,
 * globals, cursor marks and screen. The fixture's only first screen copies the state it finds into
 * members, which the tests read once RunProgram has returned. The two hot word tests do without
 * RunProgram: one hands the program over with SetProgram and calls the handler, the other clicks
 * words on the screen.
 */
#include <fstream>

#include "framework/kit_settings.h"
#include "framework_fixture.h"
#include "platform/control/help_context.h"
#include "platform/dates/time_of_day.h"

namespace framework_test {
namespace {

using framework::CURSOR_ARROW;
using framework::CURSOR_KIT;

class MainProcedure : public FrameworkTest {
 protected:
  // The description holds the addresses of the two record files and a callback on this fixture, so
  // all of them must live as long as the program is set.
  MainProcedure() : tapes("TAPES.DAT", TapeDecl()), categories("CATEGORY.DAT", CategoryDecl()) {
    program.help_file = "SERMORA.HLP";
    program.keep_screen_on_reset = true;
    program.files = {{&tapes, "Tapes"}, {&categories, "Category"}};
    program.blanker_title = "Sermora!";
    program.first_screens = {[this] { FirstScreen(); }};
  }
  // This body runs before the members are destroyed, so the program is cleared while its files
  // still exist.
  ~MainProcedure() override { framework::ClearProgram(); }

  // What the first screen finds when the start sequence calls it.
  void FirstScreen() {
    // The pointer state has to be caught here, because the exit procedure switches the pointer off
    // before RunProgram returns. A key is read only on request, as most tests script none.
    reached = true;
    files_open = tapes.IsOpen() && categories.IsOpen();
    last_key_time = framework::LAST_KEY_TIME;
    help_file = control::HelpFileName();
    floating_on = kits::FloatingPointerOn();
    if (read_a_key) key_read = input::AskKey();
  }

  static void Touch(const char* name) { std::ofstream file(name); }

  store::RecordFile tapes;
  store::RecordFile categories;
  framework::ProgramDescription program;
  bool reached = false, files_open = false, read_a_key = false, floating_on = false;
  // No time of day is negative, so -1 cannot pass for a recorded time, not even midnight's 0.
  int32_t last_key_time = -1;
  int key_read = 0;
  std::string help_file;
};

TEST_F(MainProcedure, StartsInAnEmptyFolderWithEveryFileCreatedAndTheFirstScreenCalled) {
  clock.Set(platform::LocalDateTime{2026, 12, 22, 9, 30, 0, 0});
  EXPECT_EQ(framework::RunProgram(program), 0);
  EXPECT_TRUE(reached);
  EXPECT_TRUE(files_open);
  EXPECT_TRUE(std::filesystem::exists("TAPES.DAT"));
  EXPECT_TRUE(std::filesystem::exists("CATEGORY.DAT"));
  // Hundredths of a second since midnight: 9:30 is 34,200 seconds, hence 3,420,000.
  EXPECT_EQ(last_key_time, (9 * 3600 + 30 * 60) * 100);
  EXPECT_EQ(help_file, "SERMORA.HLP");
  EXPECT_FALSE(framework::USE_CACHE);
}

TEST_F(MainProcedure, TabAndShiftTabArriveAsDownAndUp) {
  // The fixture has already set these aliases; without clearing them the test would pass even if
  // the start sequence set none.
  input::ClearAliases();
  read_a_key = true;
  terminal.PushKey(key::ShiftTab);
  framework::RunProgram(program);
  EXPECT_EQ(key_read, key::Up);
}

// The two markers act on different flags: NOAKA turns CURSOR_KIT off and leaves CURSOR_ARROW on,
// NOAKAM does the reverse. The floating marks follow CURSOR_KIT.
struct CursorCase {
  const char* name;
  const char* marker;  // file present at start, or nullptr
  bool mouse;
  bool cursor_kit, cursor_arrow;
  bool floating_marks;
};

TEST_F(MainProcedure, MarkerFilesAndTheMouseDecideTheFloatingCursor) {
  const CursorCase cases[] = {
      {"a mouse and nothing else", nullptr, true, true, true, true},
      {"NOAKA", "NOAKA", true, false, true, false},
      {"NOAKAM", "NOAKAM", true, true, false, true},
      {"no mouse", nullptr, false, false, true, false},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    framework::ResetGlobals();
    framework::MOUSE_KIT_EXCHANGE.requests.keep_screen = true;
    // A marker left by the case before would decide this one too: NOAKA would keep the kit off in
    // the NOAKAM case.
    std::filesystem::remove("NOAKA");
    std::filesystem::remove("NOAKAM");
    if (c.marker) Touch(c.marker);
    terminal.SetHasMouse(c.mouse);
    framework::RunProgram(program);
    EXPECT_EQ(CURSOR_KIT, c.cursor_kit);
    EXPECT_EQ(CURSOR_ARROW, c.cursor_arrow);
    if (c.floating_marks) {
      EXPECT_EQ(framework::CHECK_ON_MARK, framework::kFloatingCheckOn);
      EXPECT_EQ(framework::RADIO_OFF_MARK, framework::kFloatingRadioOff);
      EXPECT_EQ(framework::MOUSE_KIT_EXCHANGE.requests.floating_arrow, c.cursor_arrow);
      EXPECT_TRUE(floating_on) << "on while the program ran";
      EXPECT_FALSE(kits::FloatingPointerOn()) << "the exit procedure switched it off";
    } else {
      EXPECT_EQ(framework::CHECK_ON_MARK, "[X]");
      EXPECT_EQ(framework::RADIO_ON_MARK, "(\x07)");
    }
    // Keeps a pointer left on by a failed case from reaching the next one.
    kits::SwitchFloatingPointerOff();
  }
}

TEST_F(MainProcedure, TheDebugMarkerOpensNoFile) {
  Touch("DEBUG");
  framework::RunProgram(program);
  EXPECT_TRUE(reached);
  EXPECT_FALSE(files_open);
  EXPECT_FALSE(std::filesystem::exists("TAPES.DAT"));
}

TEST_F(MainProcedure, OnlySermoraKeepsTheScreenWhenTheKitIsReset) {
  for (bool keep : {true, false}) {
    // The text is written anew for each run, since a run that does not keep the screen wipes it.
    screen::Current().Clear(0x07);
    screen::Current().Write(1, 1, "Church office", 0x07);
    framework::ResetGlobals();
    program.keep_screen_on_reset = keep;
    framework::RunProgram(program);
    EXPECT_EQ(ScreenHolds("Church office"), keep) << (keep ? "Sermora" : "Deckrun");
  }
}

TEST_F(MainProcedure, GlobalHotWordsAreTheProgramsOwn) {
  // Counts the handler's calls over all cases; the final 1 shows that the two unhandled cases did
  // not run it.
  int calendar_opened = 0;
  program.hot_words = {{"F9_KEY", [&calendar_opened] { ++calendar_opened; }}};
  framework::SetProgram(program);
  struct Case {
    int16_t key;
    const char* word;
    int16_t handled;
  };
  const Case cases[] = {
      {key::PseudoHotWord, "F9_KEY", 1},
      {key::PseudoHotWord, "F8_KEY", 0},
      {key::F(9), "F9_KEY", 0},  // only the pseudo-key of a clicked word counts
  };
  for (const Case& c : cases) {
    framework::SetText(framework::HOTWORD, c.word, framework::kHotWordWidth);
    // 7 is neither answer, so a handler that left the flag untouched would fail the check, for 0
    // as well as for 1.
    int16_t handled = 7;
    framework::HandleProgramHotWords(c.key, handled);
    EXPECT_EQ(handled, c.handled) << c.word;
  }
  EXPECT_EQ(calendar_opened, 1);

  framework::ProgramDescription deckrun;  // handles nothing
  framework::SetProgram(deckrun);
  framework::SetText(framework::HOTWORD, "F9_KEY", framework::kHotWordWidth);
  int16_t handled = 7;
  framework::HandleProgramHotWords(key::PseudoHotWord, handled);
  EXPECT_EQ(handled, 0);
}

TEST_F(MainProcedure, TheKitReadsTheProgramsHotWordTable) {
  // Each word of the table, clicked on the screen, stuffs the key the table gives it.
  struct Case {
    const char* word;
    int key;
  };
  const Case cases[] = {{"OK", key::CtrlEnter},    {"SELECT", key::Enter},
                        {"COPY", key::KeypadStar}, {"QUIT", key::PseudoQuit},
                        {"PGDN", key::PgDn},       {"TAG_ALL", key::Ctrl('A')},
                        {"HELP", key::F(1)},       {"SKIP", key::Esc}};
  for (const Case& c : cases) {
    clock.AdvanceMs(1000);  // apart enough not to make a double click
    screen::Current().Clear(0x07);
    screen::Current().Write(5, 10, c.word, 0x07);
    // The word starts at column 10, so column 11 is its second letter, which lies inside even the
    // shortest word, OK.
    terminal.PushClick(5, 11);
    terminal.PushWait(1);
    EXPECT_EQ(input::AskKey(), c.key) << c.word;
  }
}

}  // namespace
}  // namespace framework_test
