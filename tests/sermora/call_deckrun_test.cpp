/*
 * Runs a small shell script named DECKRUN through RunDeckrun and checks what the program is left
 * with: the floating pointer and its globals, the open record files, the tape in the buffer, and
 * the message after a failure. The fixture points the program folder at the test's own folder,
 * where StandIn writes the script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "form_fixture.h"
#include "framework/globals.h"
#include "framework/kit_settings.h"
#include "framework/main_procedure.h"
#include "platform/dos/environment.h"
#include "platform/kits/floating_pointer.h"
#include "sermora/screens.h"

namespace sermora_test {
namespace {

class CallDeckrunTest : public SermoraFormTest {
 protected:
  CallDeckrunTest() {
    environment.SetProgramFolder(folder.path().string());
    environment.Unset("COMSPEC");
    dos::SetEnvironment(&environment);
    terminal.SetHasMouse(true);
    framework::ResetMouseKit();
  }
  ~CallDeckrunTest() override {
    kits::SwitchFloatingPointerOff();
    // The environment is installed by pointer and is a member of this fixture, so it must be taken
    // out before the member is destroyed.
    dos::SetEnvironment(nullptr);
  }
  // A stand-in for the installed DECKRUN beside the program, running the given shell lines.
  void StandIn(const std::string& lines) {
    const std::filesystem::path path = folder.path() / "DECKRUN";
    // The stream is a temporary and closes at the end of this statement; a script still open for
    // writing can be refused when it is started.
    std::ofstream(path) << "#!/bin/sh\n" << lines << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  dos::TestEnvironment environment;
};

TEST_F(CallDeckrunTest, TheFloatingCursorIsDecidedAgainAfterTheRun) {
  struct Case {
    const char* during_run;
    bool floating_after;
  };
  const Case cases[] = {
      {"touch ran", true},
      {"touch ran NOAKA", false},  // made while Deckrun ran: the plain block cursor afterwards
  };
  for (const Case& c : cases) {
    // Each case starts alike, with no NOAKA and the pointer on, whatever the case before left
    // behind.
    std::filesystem::remove(folder.path() / "NOAKA");
    framework::CURSOR_KIT = true;
    ASSERT_EQ(kits::SwitchFloatingPointerOn(framework::CursorCharacterSet()), 1);
    StandIn(c.during_run);

    sermora::RunDeckrun();

    // Without this proof that the script ran, the first case would pass even if nothing had been
    // started.
    EXPECT_TRUE(folder.Exists("ran")) << c.during_run;
    EXPECT_EQ(kits::FloatingPointerOn(), c.floating_after) << c.during_run;
    EXPECT_EQ(framework::CURSOR_KIT, c.floating_after) << c.during_run;
    EXPECT_EQ(framework::CHECK_OFF_MARK,
              c.floating_after ? std::string(framework::kFloatingCheckOff) : "[ ]")
        << c.during_run;
    // The files are open again for the main screen to redraw from.
    EXPECT_TRUE(sermora::TAPES.IsOpen());
    EXPECT_TRUE(sermora::CATEGORY.IsOpen());
    EXPECT_TRUE(sermora::NAME.IsOpen());
    // Otherwise the next case would find this run's file.
    std::filesystem::remove(folder.path() / "ran");
  }
}

TEST_F(CallDeckrunTest, ARecordBufferKeepsItsTapeAcrossTheRun) {
  AddCategory("Adults");
  AddTape("Kept", "Adults", 0);
  // The script exits with 0, so no box waits for a key and none is queued.
  StandIn("true");
  sermora::RunDeckrun();
  EXPECT_EQ(sermora::TAPES.TITLE.Trimmed(), "Kept");
  EXPECT_EQ(sermora::TAPES.RecordCount().value, 1);
}

TEST_F(CallDeckrunTest, ADeckrunThatCannotStartOrFailsIsReported) {
  // The first case needs a PATH without a DECKRUN as well as a folder without one.
  environment.Set("PATH", "/usr/bin:/bin");
  struct Case {
    const char* stand_in;  // nullptr: no DECKRUN anywhere
    const char* told;
  };
  const Case cases[] = {
      {nullptr, "DECKRUN was not found."},
      {"exit 3", "It ended with exit status 3."},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder.path() / "DECKRUN");
    if (c.stand_in) StandIn(c.stand_in);
    std::string shown;
    // The check is queued ahead of Enter, so it copies the screen while the box is still up; Enter
    // then closes the box and RunDeckrun returns.
    Check([&] {
      for (int row = 1; row <= screen::kRows; ++row) shown += terminal.ShownRow(row) + "\n";
    });
    Keys({key::Enter});
    sermora::RunDeckrun();
    EXPECT_NE(shown.find("\"DECKRUN\""), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
    EXPECT_TRUE(sermora::TAPES.IsOpen());
  }
}

}  // namespace
}  // namespace sermora_test
