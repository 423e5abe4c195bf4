// Sermora's start as the user meets it: the files it opens and the names it tells them by, the
// help it names, and the screen blanker's title.
#include "sermora/sermora_program.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/control/help_context.h"
#include "platform/control/stop_window.h"
#include "platform/input/keycodes.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

class SermoraProgramTest : public SermoraRunTest {};

TEST_F(SermoraProgramTest, AFirstStartCreatesTheThreeFilesAndOpensOnTheMainScreen) {
  bool main_screen = false;
  std::string help_file;
  Pause();
  Check([&] {
    main_screen = ScreenShows("F9 Pop up calendar");
    help_file = control::HelpFileName();
  });
  Keys({key::Esc});
  control::SetHelpFile("OTHER.HLP");  // the start names its own
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(main_screen);
  EXPECT_EQ(help_file, "SERMORA.HLP");
  for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    EXPECT_TRUE(folder.Exists(name)) << name;
  }
}

TEST_F(SermoraProgramTest, AForeignDataFileStopsTheStartNamingTheFile) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"TAPES.DAT", "INVALID DATA FILE in Tapes"},
      {"CATEGORY.DAT", "INVALID DATA FILE in Category"},
      {"NAME.DAT", "INVALID DATA FILE in Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
      std::filesystem::remove(folder.File(name));
    }
    std::ofstream(folder.File(c.file)) << "This is the choir rota, not a data file.\n";
    framework::ResetGlobals();
    input::Reset();
    bool named = false;
    Check([&] { named = ScreenShows(c.message); });
    Keys({key::Esc});
    EXPECT_EQ(Run(), control::kStopExitCode);
    EXPECT_TRUE(named);
    CloseAll();
  }
}

TEST_F(SermoraProgramTest, LeftAloneTheMainScreenBlanksUnderTheProgramsName) {
  AddTape({4, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "", "", ""});
  bool blanked = false, back = false;
  Pause();
  terminal.PushWait(301 * 1000);  // five minutes: the screen goes blank
  terminal.PushWait(3500);        // and the moving box comes
  Check([&] {
    blanked = ScreenShows("Sermora!") && ScreenShows("Press any Key or Mouse Button") &&
              !ScreenShows("Easter Sunrise");
  });
  Keys({'x'});  // wakes the screen and goes no further
  Pause();
  Check([&] { back = ScreenShows("Easter Sunrise"); });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(blanked);
  EXPECT_TRUE(back);
}

}  // namespace
}  // namespace sermora_test
