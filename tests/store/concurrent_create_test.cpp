// Stations that start at the same moment in an empty folder: each creates the missing file and
// opens it, as the programs do at start. Whoever wins, every station opens the one file that
// appeared, nobody is told that a key file must be rebuilt or belongs to another data file, and
// every station's record is there afterwards.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/store/error_code.h"
#include "platform/store/os_file.h"
#include "tests/store/process_fixture.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

constexpr int kStations = 6;
constexpr int kRounds = 15;

// What a station that starts does; its exit status is the first failing call's code (a step
// number above 100 when the call succeeded but the outcome was wrong).
int StartStation(const std::string& path, int station, int barrier) {
  char go;
  if (::read(barrier, &go, 1) != 0) return 101;  // released when the parent closes its end
  store::SetLockWait(10);
  RecordFile file(path, TapesDecl());
  store::Status status = file.Open(Access::kShared);
  if (status.code() == err::kFileNotFound) {
    status = file.Create();
    if (!status.ok()) return status.code();
    status = file.Open(Access::kShared);
  }
  if (!status.ok()) return status.code();
  SetTape(file, 80000 + station, "10:00", "station " + std::to_string(station));
  status = file.Add();
  if (!status.ok()) return status.code();
  for (size_t key : {0u, 1u}) {
    status = file.CheckKeyFile(key);
    if (!status.ok()) return status.code();
  }
  return 0;
}

void RunRounds(bool process_locks) {
  store::SetLockCall(process_locks ? RefuseDescriptionLocks : nullptr);
  for (int round = 0; round < kRounds; ++round) {
    ScratchFolder folder;
    const std::string path = folder.File("TAPES.DAT");
    int barrier[2];
    ASSERT_EQ(::pipe(barrier), 0);
    std::vector<pid_t> stations;
    for (int s = 0; s < kStations; ++s) {
      stations.push_back(Spawn([&, s] {
        ::close(barrier[1]);
        return StartStation(path, s, barrier[0]);
      }));
    }
    ::close(barrier[0]);
    ::close(barrier[1]);  // all stations go at once
    for (int s = 0; s < kStations; ++s) {
      EXPECT_EQ(ExitCode(stations[s]), 0) << "round " << round << " station " << s;
    }
    store::Result<store::FileReport> report = store::InspectFile(path);
    ASSERT_TRUE(report.ok()) << round;
    for (const store::Status& key : report.value.keys) {
      EXPECT_TRUE(key.ok()) << "round " << round << ": " << key.detail();
    }
    RecordFile file(path, TapesDecl());
    ASSERT_EQ(file.Open(Access::kShared).code(), 0) << round;
    EXPECT_EQ(file.RecordCount().value, kStations) << round;
    for (size_t key : {0u, 1u}) {
      EXPECT_TRUE(file.CheckKeyFile(key).ok()) << round;
      ASSERT_TRUE(file.SetKeyStart(key).ok());
      int found = 0;
      while (file.Next().ok()) ++found;
      EXPECT_EQ(found, kStations) << "round " << round << " key " << key;
    }
    // Nothing was left behind by the stations that lost the race.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "TAPES.DAT" || name == "TAPES.DATEK1.KEY" ||
                  name == "TAPES.CATEGORYK1.KEY" || name == "TAPES.JNL")
          << "round " << round << " left " << name;
    }
  }
  store::SetLockCall(nullptr);
}

TEST(ConcurrentCreateTest, StationsStartingTogetherInAnEmptyFolderShareOneFile) {
  RunRounds(/*process_locks=*/false);
}

TEST(ConcurrentCreateTest, StationsStartingTogetherOnProcessLocksShareOneFile) {
  RunRounds(/*process_locks=*/true);
}

}  // namespace
