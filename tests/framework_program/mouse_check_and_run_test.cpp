#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "framework/kit_settings.h"
#include "framework/mouse_check.h"
#include "framework/mouse_idle.h"
#include "framework/run_program.h"
#include "framework_fixture.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/environment.h"

namespace framework_test {
namespace {

class MouseCheck : public FrameworkTest {
 protected:
  // Runs ShowMouseCheck as the start sequence would; reached tells whether the program went on.
  void Check() {
    reached = false;
    control::RunMainProcedure([this] {
      framework::ShowMouseCheck();
      reached = true;
    });
  }
  // The answers come after a pause: keys typed before the window shows are thrown away.
  void ExpectWindow(bool shown) {
    terminal.PushWait(100);
    terminal.PushCall([this, shown] {
      EXPECT_EQ(Shows("Some Monitors and Mice do not support the floating arrow Mouse Cursor."),
                shown);
    });
  }
  bool reached = false;
};

TEST_F(MouseCheck, OkKeepsTheArrowAndTheCheckIsNotShownAgain) {
  ExpectWindow(true);
  terminal.PushKey(key::Enter);
  Check();
  EXPECT_TRUE(reached);
  EXPECT_TRUE(std::filesystem::exists("CHECKAKA"));
  EXPECT_FALSE(std::filesystem::exists("NOAKAM"));
  EXPECT_FALSE(ScreenHolds("Some Monitors")) << "the window closed";
  terminal.PushWait(10);
  Check();  // nothing more in the script: a window would end the input
  EXPECT_TRUE(reached);
}

// The marker counts in any letter case, as the other marker files do.
TEST_F(MouseCheck, AMarkerInAnotherLetterCaseCountsAsDone) {
  { std::ofstream marker("checkaka"); }
  terminal.PushWait(10);
  Check();  // a window would end the input: nothing more is in the script
  EXPECT_TRUE(reached);
  EXPECT_FALSE(std::filesystem::exists("CHECKAKA"));
}

// A terminal that cannot draw the floating arrow (no UTF-8): no question about it, the block
// pointer stays, and no marker is left, so the check comes at a start where the arrow can show.
TEST_F(MouseCheck, WithoutUtf8ThereIsNoArrowToAskAbout) {
  terminal.SetDrawsUtf8(false);
  ExpectWindow(false);
  Check();
  EXPECT_TRUE(reached);
  EXPECT_FALSE(std::filesystem::exists("CHECKAKA"));
  EXPECT_FALSE(std::filesystem::exists("NOAKAM"));
}

TEST_F(MouseCheck, ClickingOkKeepsTheArrow) {
  ExpectWindow(true);
  terminal.PushClick(22, 40);  // "Ok" on the window's row 21
  terminal.PushWait(1);
  Check();
  EXPECT_TRUE(reached);
  EXPECT_FALSE(std::filesystem::exists("NOAKAM"));
}

TEST_F(MouseCheck, ClicksAwayFromOkAndOtherKeysAreTheUserTryingTheMouse) {
  ExpectWindow(true);
  terminal.PushClick(8, 20);  // on the window's text
  terminal.PushWait(600);
  terminal.PushClick(24, 70);  // on the window's shadow
  terminal.PushWait(600);
  terminal.PushKey('x');
  terminal.PushKey(key::Down);
  terminal.PushCall(
      [this] { EXPECT_TRUE(Shows("Test your mouse on this screen.")) << "still asking"; });
  terminal.PushClick(22, 40);  // "Ok" at last
  terminal.PushWait(1);
  Check();
  EXPECT_TRUE(reached);
  EXPECT_FALSE(std::filesystem::exists("NOAKAM"));
}

TEST_F(MouseCheck, EscOrTheRightButtonAsksForTheBlockCursorAndEndsTheProgram) {
  for (bool right_button : {false, true}) {
    std::filesystem::remove("CHECKAKA");
    std::filesystem::remove("NOAKAM");
    terminal.PushWait(100);
    if (right_button) {
      terminal.PushClick(10, 10, 2);
      terminal.PushWait(1);
    } else {
      terminal.PushKey(key::Esc);
    }
    Check();
    EXPECT_FALSE(reached);
    EXPECT_TRUE(std::filesystem::exists("NOAKAM")) << (right_button ? "right button" : "Esc");
  }
}

// Whatever someone put under a marker's name (a link into another folder, a link to a file, a
// FIFO, a device, a folder) stays as it is and counts as the marker; nothing is written through
// it and nothing waits on it.
TEST_F(MouseCheck, AMarkerNameThatIsNoPlainFileIsLeftAloneAndNothingIsWrittenThroughIt) {
  std::filesystem::create_directory("other");
  std::ofstream("other/KEEP.TXT") << "not to be touched\n";
  struct Case {
    const char* what;
    std::function<void(const char* name)> plant;
  };
  const std::vector<Case> cases = {
      {"a link to a name in another folder",
       [](const char* name) { ASSERT_EQ(symlink("other/MADE.TXT", name), 0); }},
      {"a link to a file", [](const char* name) { ASSERT_EQ(symlink("other/KEEP.TXT", name), 0); }},
      {"a link to /dev/zero", [](const char* name) { ASSERT_EQ(symlink("/dev/zero", name), 0); }},
      {"a FIFO", [](const char* name) { ASSERT_EQ(mkfifo(name, 0600), 0); }},
      {"a device",
       [](const char* name) {
         if (mknod(name, S_IFCHR | 0600, makedev(1, 3)) != 0) {
           ASSERT_EQ(symlink("/dev/null", name), 0);  // no right to make devices here
         }
       }},
      {"a folder", [](const char* name) { ASSERT_TRUE(std::filesystem::create_directory(name)); }},
  };
  for (const char* marker : {"CHECKAKA", "NOAKAM"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(marker) + ": " + c.what);
      c.plant(marker);
      struct stat planted {};
      ASSERT_EQ(lstat(marker, &planted), 0);
      if (std::string(marker) == "NOAKAM") {  // asked for when the arrow fails in the check
        terminal.PushWait(100);
        terminal.PushKey(key::Esc);
        Check();
        EXPECT_FALSE(reached);
        EXPECT_TRUE(std::filesystem::exists("CHECKAKA"));
      } else {
        terminal.PushWait(10);
        Check();  // the marker counts: no window, which would end the input
        EXPECT_TRUE(reached);
      }
      struct stat after {};
      ASSERT_EQ(lstat(marker, &after), 0);
      EXPECT_EQ(after.st_ino, planted.st_ino) << "left as it is";
      EXPECT_EQ(after.st_mode, planted.st_mode);
      EXPECT_EQ(kits::MarkerFileExists(marker), 1);
      EXPECT_FALSE(std::filesystem::exists("other/MADE.TXT")) << "written through the link";
      std::ifstream kept("other/KEEP.TXT");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not to be touched\n");
      std::filesystem::remove_all(marker);
      std::filesystem::remove("CHECKAKA");
    }
  }
}

TEST_F(MouseCheck, TheRightButtonStillAnswersAfterTheScreenWasBlanked) {
  framework::ProgramDescription program;
  program.blanker_title = "Sermora!";
  framework::SetProgram(program);
  input::SetIdleProcedure(framework::IdleProcedureFor(framework::AcceptStepState()), 0);
  terminal.PushWait(301 * 1000);
  terminal.PushCall([this] { EXPECT_FALSE(Shows("Some Monitors")) << "blanked"; });
  terminal.PushClick(5, 5);  // a button ends the blanking only
  terminal.PushWait(100);
  terminal.PushCall([this] { EXPECT_TRUE(Shows("Some Monitors")) << "the check is back"; });
  terminal.PushClick(10, 10, 2);
  terminal.PushWait(1);
  Check();
  EXPECT_FALSE(reached);
  EXPECT_TRUE(std::filesystem::exists("NOAKAM"));
  input::SetIdleProcedure(nullptr, 0);
  framework::ClearProgram();
}

TEST_F(MouseCheck, WithoutAMouseNothingIsShownOrCreated) {
  framework::MOUSE_KIT_EXCHANGE.report.mouse_present = false;
  terminal.PushKey('k');
  ASSERT_TRUE(input::KeyWaiting());  // the key is in the keyboard buffer: it is thrown away
  terminal.PushWait(10);
  Check();
  EXPECT_TRUE(reached);
  EXPECT_FALSE(std::filesystem::exists("CHECKAKA"));
  terminal.PushKey('m');
  EXPECT_EQ(input::AskKey(), 'm') << "the key typed ahead was thrown away";
}

class RunProgram : public FrameworkTest {
 protected:
  RunProgram() : categories("CATEGORY.DAT", CategoryDecl()) {
    environment.Unset("COMSPEC");
    dos::SetEnvironment(&environment);
    program.files = {{&categories, "Category"}};
    framework::SetProgram(program);
    framework::OpenProgramFiles();
  }
  ~RunProgram() override {
    dos::SetEnvironment(nullptr);
    framework::ClearProgram();
  }
  dos::TestEnvironment environment;
  store::RecordFile categories;
  framework::ProgramDescription program;
};

TEST_F(RunProgram, TheCommandRunsWithTheFilesClosedAndEverythingComesBack) {
  categories.ClearRecord();
  categories.FieldAt(0).SetString("Easter");
  ASSERT_TRUE(categories.Add().ok());
  framework::LAST_KEY_TIME = 0;
  clock.Set(platform::LocalDateTime{2026, 12, 22, 14, 0, 0, 0});
  // The command finds the data file free for exclusive use: nobody has it open.
  framework::RunProgramCommand(
      "flock -n -x CATEGORY.DAT true && echo free > ran.txt || echo busy > ran.txt  \t\r\n");
  std::ifstream ran("ran.txt");
  std::string word;
  ran >> word;
  EXPECT_EQ(word, "free");
  EXPECT_TRUE(categories.IsOpen());
  EXPECT_EQ(framework::Trimmed(categories.FieldAt(0).GetString()), "Easter");
  EXPECT_EQ(categories.RecordCount().value, 1);
  EXPECT_EQ(framework::LAST_KEY_TIME, 14 * 3600 * 100);
  EXPECT_EQ(terminal.suspends(), 1);
  EXPECT_NE(terminal.ShownText(13, 36, 11).find(" Loading "), std::string::npos)
      << terminal.ShownText(13, 36, 11);
  EXPECT_FALSE(ScreenHolds("Loading")) << "the box closes when MTRUN returns";
}

TEST_F(RunProgram, TheFloatingCursorIsSwitchedOffAndOnOnlyWhenInUse) {
  for (bool kit : {true, false}) {
    framework::CURSOR_KIT = kit;
    if (kit) {
      ASSERT_EQ(kits::SwitchFloatingPointerOn(framework::CursorCharacterSet()), 1);
    }
    framework::RunProgramCommand("true");
    EXPECT_EQ(kits::FloatingPointerOn(), kit);
    if (kit) {
      EXPECT_TRUE(framework::MOUSE_KIT_EXCHANGE.requests.floating_arrow);
    }
    kits::SwitchFloatingPointerOff();
  }
}

TEST_F(RunProgram, TheBlockCursorChosenAtStartStaysAfterTheRun) {
  // CURSOR_ARROW false: the user rejected the arrow (NOAKAM) or a host cannot show it.
  for (bool arrow : {false, true}) {
    SCOPED_TRACE(arrow ? "arrow" : "block");
    framework::CURSOR_KIT = true;
    framework::CURSOR_ARROW = arrow;
    ASSERT_EQ(kits::SwitchFloatingPointerOn(framework::CursorCharacterSet()), 1);
    framework::MOUSE_KIT_EXCHANGE.requests.floating_arrow = arrow;
    framework::RunProgramCommand("true");
    EXPECT_TRUE(kits::FloatingPointerOn());
    EXPECT_EQ(framework::MOUSE_KIT_EXCHANGE.requests.floating_arrow, arrow);
    kits::SwitchFloatingPointerOff();
  }
}

TEST_F(RunProgram, ACommandThatDidNotRunOrFailedIsReportedInABox) {
  struct Case {
    const char* line;
    const char* title;
    const char* first_line;
    const char* reason;
  };
  const Case cases[] = {
      {"no-such-rrun A=RWARF.ARF", "Command Not Run",
       "\"no-such-rrun A=RWARF.ARF\" could not be run:", "no-such-rrun was not found."},
      {"exit 3", "Command Failed", "\"exit 3\" failed:", "It ended with exit status 3."},
      {"kill -KILL $$", "Command Failed",
       "\"kill -KILL $$\" failed:", "It was killed by signal 9 (Killed)."},
  };
  for (const Case& c : cases) {
    std::string shown;
    bool files_open_meanwhile = false;
    terminal.PushCall([&] {
      for (int row = 1; row <= screen::kRows; ++row) shown += terminal.ShownRow(row) + "\n";
      files_open_meanwhile = categories.IsOpen();
    });
    terminal.PushKey('x');  // read: the program goes on
    framework::RunProgramCommand(c.line);
    EXPECT_NE(shown.find(c.title), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.first_line), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    EXPECT_TRUE(files_open_meanwhile);
    EXPECT_FALSE(ScreenHolds(c.title));
    EXPECT_TRUE(categories.IsOpen());
  }
}

TEST_F(RunProgram, ACommandThatSucceedsIsNotReported) {
  // No key is scripted: a box waiting for one would end the script.
  EXPECT_EQ(dos::DescribeCommandFailure(framework::RunProgramCommand("true")), "");
}

TEST_F(RunProgram, AHangUpWhileTheCommandRunsEndsTheProgram) {
  // The command hangs its parent up as a closed terminal would; it is ended with its group.
  EXPECT_THROW(framework::RunProgramCommand("kill -HUP $PPID; sleep 60; touch survived"),
               input::EndOfInput);
  EXPECT_FALSE(std::filesystem::exists("survived"));
}

// Deckrun's kit paints its background whenever it is reset: the screen the user saw still stands
// after the run, under anything RunProgramCommand says, until the caller redraws.
TEST_F(RunProgram, AKitThatPaintsItsBackgroundDoesNotTakeTheScreenAway) {
  framework::MOUSE_KIT_EXCHANGE.requests.keep_screen = false;
  screen::Current().Write(5, 10, "the caller's screen", 0x1E);
  screen::Current().Present();
  std::string under_box;
  terminal.PushCall([&] { under_box = terminal.ShownRow(5); });
  terminal.PushKey(key::Enter);
  framework::RunProgramCommand("exit 2");
  EXPECT_NE(under_box.find("the caller's screen"), std::string::npos) << under_box;
  EXPECT_NE(screen::Current().RowText(5).find("the caller's screen"), std::string::npos);
}

}  // namespace
}  // namespace framework_test
