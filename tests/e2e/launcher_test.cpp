// Sermora's laUncher in a real terminal, with a stand-in DECKRUN in the program folder of a copy
// of Sermora: the tape list with its " Loading " box stays on the screen while DECKRUN runs, and
// a DECKRUN that fails is reported before the tape list goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eLauncher : public EndToEnd {
 protected:
  void SetUp() override {
    if (!ProgramBuilt("sermora")) GTEST_SKIP() << "sermora is not built";
    program_folder_ = scratch() + "/programs";
    std::filesystem::create_directories(program_folder_);
    for (const char* name : {"sermora", "SERMORA.HLP"}) {
      std::filesystem::copy_file(std::string(E2E_BIN_DIR) + "/" + name,
                                 program_folder_ + "/" + name);
    }
    WriteFile(WorkFile("CHECKAKA"), "");
  }
  std::string program_folder_;
};

TEST_F(E2eLauncher, TheTapeListStaysWhileDeckrunRunsAndAFailureIsReported) {
  const std::string running = scratch() + "/deckrun-running";
  const std::string release = scratch() + "/release";
  // It ends with status 3 once the test lets it go.
  WriteFile(program_folder_ + "/DECKRUN",
            "#!/bin/sh\necho running > '" + running + "'\nn=0\nwhile [ ! -f '" + release +
                "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\nexit 3\n",
            true);
  auto session = StartAt(program_folder_ + "/sermora", {});
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  session->Key("M-u");
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return !ReadFile(running).empty(); }))
      << session->Describe();
  // DECKRUN is still running (it waits for the release): the screen cannot change by itself.
  EXPECT_TRUE(session->WaitFor("Loading")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->PaneFormat("#{alternate_on}#{mouse_any_flag}") == "10";
  })) << session->PaneFormat("#{alternate_on}#{mouse_any_flag}");

  WriteFile(release, "");
  ASSERT_TRUE(session->WaitFor("It ended with exit status 3.")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("\"DECKRUN\" failed:")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("exit status 3")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

}  // namespace
}  // namespace e2e
