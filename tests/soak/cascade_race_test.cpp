// A category rename's cascade running while another station keeps changing the same tapes
// through the update form's check: every change the other station wrote must still be there at
// the end. (The cascade reads a tape and rewrites it; a change written in between must not be
// overwritten with the old values.) The other station writes a fixed number of changes, starting
// once the cascades run, and the cascades go on until it is done, so the race is run however
// loaded the machine is; the test counts the changes written while a cascade was under way and
// needs some, not a rate.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/form_action.h"
#include "framework/globals.h"
#include "framework/rebuild_keys.h"
#include "framework/station_check.h"
#include "sermora/records.h"
#include "tests/support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTapes = 300;
constexpr int kChanges = 150;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The other station: once go_fd says the cascades run, changes random tapes' speakers as the
// update form does until it has written kChanges; writes "position stamp time" for every change
// it wrote, the last one of a tape last.
[[noreturn]] void EditingStation(const std::string& folder, int go_fd) {
  sermora::TapesFile tapes(folder + "/TAPES.DAT");
  if (!tapes.Open(store::Access::kShared).ok()) _exit(2);
  char go;
  if (read(go_fd, &go, 1) != 1) _exit(4);
  std::ofstream written(folder + "/written.txt");
  std::mt19937 random(7);
  int done = 0;
  for (int n = 0; done < kChanges; ++n) {
    if (n > 100 * kChanges) _exit(5);  // the check keeps refusing: something is wrong
    const int32_t position = 1 + int32_t(random() % kTapes);
    if (!tapes.Get(position).ok()) _exit(3);
    std::vector<uint8_t> shown(tapes.Record().begin(), tapes.Record().end());
    const store::RecordIdentity shown_record = tapes.CurrentIdentity();
    const std::string stamp = "c" + std::to_string(n);
    tapes.SPEAKER = stamp;
    framework::StationCheckResult check = framework::CheckChangedByAnotherStation(
        tapes, shown_record, framework::kActionChange, shown);
    if (check.outcome != framework::StationCheck::kWrite) continue;
    if (tapes.Put().ok()) {
      written << position << ' ' << stamp << ' ' << Now() << '\n' << std::flush;
      ++done;
    }
  }
  _exit(0);
}

TEST(CascadeRace, ChangesWrittenDuringARenameCascadeAreKept) {
  test_support::ScratchFolder scratch("cascade-race");
  scratch.KeepIf(::testing::Test::HasFailure);
  const std::string folder = scratch.path();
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
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t editor = fork();
  if (editor == 0) EditingStation(folder, go[0]);
  ASSERT_GT(editor, 0);

  sermora::TapesFile tapes(folder + "/TAPES.DAT");
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  const std::string names[2] = {"Alpha", "Beta"};
  int cascades = 0, refused = 0;
  std::vector<std::pair<int64_t, int64_t>> under_way;  // each cascade's start and end
  int status = 0;
  ASSERT_EQ(write(go[1], "g", 1), 1);
  for (int from = 0;; from = 1 - from, ++cascades) {
    const int64_t started = Now();
    framework::ChildWalkCounts counts =
        framework::WalkChildren(framework::kActionChange, names[from], names[1 - from], tapes, 4,
                                sermora::TapesFile::CATEGORYK1, {});
    under_way.emplace_back(started, Now());
    refused += counts.failed;
    const pid_t ended = waitpid(editor, &status, WNOHANG);
    ASSERT_GE(ended, 0);
    if (ended == editor) break;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::map<int32_t, std::string> last_written;
  std::ifstream written(folder + "/written.txt");
  int32_t position = 0;
  std::string stamp;
  int64_t when = 0;
  int changes = 0, during_a_cascade = 0;
  while (written >> position >> stamp >> when) {
    last_written[position] = stamp;
    ++changes;
    for (const auto& [from, to] : under_way) {
      if (when >= from && when <= to) {
        ++during_a_cascade;
        break;
      }
    }
  }
  int lost = 0;
  for (const auto& [where, expected] : last_written) {
    ASSERT_TRUE(tapes.Get(where).ok());
    if (tapes.SPEAKER.Trimmed() != expected) ++lost;
  }
  std::printf(
      "%d cascades (%d tapes refused while held), %d changes written (%d while a cascade "
      "ran), %d lost\n",
      cascades + 1, refused, changes, during_a_cascade, lost);
  EXPECT_EQ(changes, kChanges);
  // The race must have been run: changes written while a cascade was rewriting the tapes.
  EXPECT_GT(during_a_cascade, 0);
  EXPECT_EQ(lost, 0) << "changes overwritten by the cascade";
}

}  // namespace
