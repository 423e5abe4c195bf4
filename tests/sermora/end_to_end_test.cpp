// The built program in a real terminal emulation (tmux through the shared tui-run tool), as a
// volunteer would use it: two runs on one folder, labels printed through PRN, Deckrun started
// from the menu with a stand-in DECKRUN beside the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dates/dates.h"
#include "sermora/label_bytes.h"
#include "sermora/records.h"
#include "sermora_folder.h"

namespace sermora_test {
namespace {

namespace fs = std::filesystem;

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs one script with tui-run; its exit status (3 when an expected text never showed).
int RunScript(const fs::path& program, const fs::path& data, const std::string& script,
              const std::string& environment) {
  const std::string command = std::string(SERMORA_TUI_RUN) + " -C '" + data.string() + "' -s '" +
                              std::string(SERMORA_END_TO_END_DIR) + "/" + script + "' -- env " +
                              environment + " '" + program.string() + "' > '" +
                              (data / (script + ".log")).string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SermoraEndToEnd, TwoRunsLabelsRenameAndDeckrun) {
  ASSERT_TRUE(HaveTool("tmux")) << "no tmux; it is needed to run Sermora on a real terminal";
  ASSERT_TRUE(fs::exists(SERMORA_TUI_RUN)) << "no tui-run at " << SERMORA_TUI_RUN;
  WorkingFolder folder;
  const fs::path bin = folder.path() / "bin";
  const fs::path data = folder.path() / "data";
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::copy_file(fs::path(SERMORA_BIN_DIR) / "sermora", bin / "sermora");
  fs::copy_file(fs::path(SERMORA_BIN_DIR) / "SERMORA.HLP", bin / "SERMORA.HLP");
  {
    std::ofstream stand_in(bin / "DECKRUN");
    // Clears the screen, so the test sees Sermora draw its own again afterwards, and keeps it
    // until Enter, so the script sees it for certain however slow the machine is.
    stand_in << "#!/bin/sh\nprintf '\\033[H\\033[2JDeckrun stand-in\\n'\necho ran > DECKRUN.RAN\n"
                "read -r answer\n";
  }
  fs::permissions(bin / "DECKRUN", fs::perms::owner_all);
  std::ofstream(data / "CHECKAKA").close();  // the floating-cursor check was answered before

  const std::string printer = "PRN='" + (data / "labels.prn").string() + "'";
  ASSERT_EQ(RunScript(bin / "sermora", data, "first_run.tui", printer), 0)
      << "see " << (data / "first_run.tui.log");

  // Two labels of the newest tape, byte for byte.
  sermora::LabelFields newest;
  newest.title = "Harvest Praise";
  newest.speaker = "Smith";
  newest.date = dates::DayNumber(10, 3, 1993);
  newest.time = "10:30am";
  const std::string copy = sermora::LabelCopy(newest);
  EXPECT_EQ(folder.Read("data/labels.prn"), copy + copy);

  ASSERT_EQ(RunScript(bin / "sermora", data, "second_run.tui", printer), 0)
      << "see " << (data / "second_run.tui.log");
  EXPECT_TRUE(fs::exists(data / "DECKRUN.RAN"));

  // What the files hold after both runs.
  sermora::TapesFile tapes((data / "TAPES.DAT").string());
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  std::vector<std::string> seen;
  ASSERT_TRUE(tapes.SetKeyStart(sermora::TapesFile::DATEK1).ok());
  while (tapes.Next().ok()) seen.push_back(tapes.TITLE.Trimmed() + "/" + tapes.CATEGORY.Trimmed());
  EXPECT_EQ(seen, (std::vector<std::string>{"Easter Sunrise/Young Adults",
                                            "Harvest Praise/Young Adults"}));
  sermora::CategoryFile categories((data / "CATEGORY.DAT").string());
  ASSERT_TRUE(categories.Open(store::Access::kShared).ok());
  EXPECT_EQ(categories.RecordCount().value, 1);
}

}  // namespace
}  // namespace sermora_test
