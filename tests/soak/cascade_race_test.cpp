// A category rename's cascade running while another station keeps changing the same tapes
// through the update form's check: every change the other station wrote must still be there at
// the end. (The cascade reads a tape and rewrites it; a change written in between must not be
// overwritten with the old values.)
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "framework/globals.h"
#include "framework/rebuild_keys.h"
#include "framework/station_check.h"
#include "sermora/records.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTapes = 300;
constexpr double kSeconds = 5;

// The other station: changes random tapes' speakers as the update form does, until told to stop;
// writes "position stamp" for every change it wrote, the last one of a tape last.
[[noreturn]] void EditingStation(const std::string& folder) {
  sermora::TapesFile tapes(folder + "/TAPES.DAT");
  if (!tapes.Open(store::Access::kShared).ok()) _exit(2);
  std::ofstream written(folder + "/written.txt");
  std::mt19937 random(7);
  const auto deadline = Clock::now() + std::chrono::duration<double>(kSeconds);
  for (int n = 0; Clock::now() < deadline; ++n) {
    const int32_t position = 1 + int32_t(random() % kTapes);
    if (!tapes.Get(position).ok()) _exit(3);
    std::vector<uint8_t> shown(tapes.Record().begin(), tapes.Record().end());
    const std::string stamp = "c" + std::to_string(n);
    tapes.SPEAKER = stamp;
    framework::StationCheckResult check =
        framework::CheckChangedByAnotherStation(tapes, position, framework::kActionChange, shown);
    if (check.outcome != framework::StationCheck::kWrite) continue;
    if (tapes.Put().ok()) written << position << ' ' << stamp << '\n' << std::flush;
  }
  _exit(0);
}

TEST(CascadeRace, ChangesWrittenDuringARenameCascadeAreKept) {
  std::string pattern = (fs::temp_directory_path() / "cascade-race-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  {
    sermora::TapesFile tapes(folder + "/TAPES.DAT");
    ASSERT_TRUE(tapes.Create().ok() && tapes.Open(store::Access::kShared).ok());
    for (int i = 0; i < kTapes; ++i) {
      tapes.ClearRecord();
      tapes.DATE = 80000 + i;
      tapes.TITLE = "tape " + std::to_string(i);
      tapes.SPEAKER = "original";
      tapes.CATEGORY = "Alpha";
      ASSERT_TRUE(tapes.Add().ok());
    }
  }
  pid_t editor = fork();
  if (editor == 0) EditingStation(folder);
  ASSERT_GT(editor, 0);

  sermora::TapesFile tapes(folder + "/TAPES.DAT");
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  const std::string names[2] = {"Alpha", "Beta"};
  int cascades = 0, refused = 0;
  const auto deadline = Clock::now() + std::chrono::duration<double>(kSeconds);
  for (int from = 0; Clock::now() < deadline; from = 1 - from, ++cascades) {
    framework::ChildWalkCounts counts =
        framework::WalkChildren(framework::kActionChange, names[from], names[1 - from], tapes, 4,
                                sermora::TapesFile::CATEGORYK1, {});
    refused += counts.failed;
  }
  int status = 0;
  ASSERT_EQ(waitpid(editor, &status, 0), editor);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::map<int32_t, std::string> last_written;
  std::ifstream written(folder + "/written.txt");
  int32_t position = 0;
  std::string stamp;
  int changes = 0;
  while (written >> position >> stamp) {
    last_written[position] = stamp;
    ++changes;
  }
  int lost = 0;
  for (const auto& [where, expected] : last_written) {
    ASSERT_TRUE(tapes.Get(where).ok());
    if (tapes.SPEAKER.Trimmed() != expected) ++lost;
  }
  std::printf("%d cascades (%d tapes refused while held), %d changes written, %d lost\n", cascades,
              refused, changes, lost);
  EXPECT_GT(changes, 100);
  EXPECT_EQ(lost, 0) << "changes overwritten by the cascade";
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
