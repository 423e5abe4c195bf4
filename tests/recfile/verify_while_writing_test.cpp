// verify while other stations write: every run sees one consistent state of the file, so it
// never reports a change under way as damage.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/store/record_file.h"
#include "tool_fixture.h"

namespace recfile_test {
namespace {

class VerifyWhileWritingTest : public TapeFileTest {};

// A station adding tapes, changing them and deleting every other one, alone and in change
// batches (as a cascade does). Returns false on a failed write.
bool WriteForAWhile(const std::string& path, int station) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) return false;
  store::RecordFile file(path, report.value.decl);
  if (!file.Open(store::Access::kShared).ok()) return false;
  constexpr int kRounds = 150;
  for (int i = 0; i < kRounds; ++i) {
    store::RecordFile::ChangeBatch batch(file);
    const int run = i % 4 == 0 ? 20 : 1;
    for (int j = 0; j < run; ++j) {
      file.ClearRecord();
      file.FieldAt(0).SetLong(station * 1000000 + i * 100 + j);
      file.FieldAt(3).SetString("station " + std::to_string(station));
      file.FieldAt(4).SetString(j % 2 == 0 ? "Youth" : "Adults");
      if (!file.Add().ok()) return false;
      if (j % 2 == 1) {
        if (!file.Delete().ok()) return false;
      } else {
        file.FieldAt(4).SetString("Easter");
        if (!file.Put().ok()) return false;
      }
    }
    if (!batch.End().ok()) return false;
  }
  return file.Close().ok();
}

TEST_F(VerifyWhileWritingTest, NeverReportsAnotherStationsChangeAsDamage) {
  ImportTapes(50);
  std::vector<pid_t> stations;
  for (int station = 1; station <= 3; ++station) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WriteForAWhile(data_, station) ? 0 : 1);
    stations.push_back(child);
  }
  // Verify again and again for as long as any station writes (bounded all the same).
  constexpr int kMostRuns = 500;
  int damaged = 0;
  std::string first_report;
  std::vector<bool> ended(stations.size(), false);
  auto writing = [&] {
    bool any = false;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      int status = 0;
      if (!ended[i] && waitpid(stations[i], &status, WNOHANG) == stations[i]) {
        ended[i] = true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
      }
      any = any || !ended[i];
    }
    return any;
  };
  for (int run = 0; run < kMostRuns && writing(); ++run) {
    const Outcome verify = Recfile({"verify", data_});
    // Busy is a fair answer (exit 2, said so); damage is not.
    if (verify.status == 1) {
      ++damaged;
      if (first_report.empty()) first_report = verify.err;
    } else if (verify.status == 2) {
      EXPECT_NE(verify.err.find("is busy"), std::string::npos) << verify.err;
    } else {
      EXPECT_EQ(verify.status, 0) << verify.err;
    }
  }
  for (std::size_t i = 0; i < stations.size(); ++i) {
    int status = 0;
    if (ended[i]) continue;
    ASSERT_EQ(waitpid(stations[i], &status, 0), stations[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  EXPECT_EQ(damaged, 0) << first_report;
  const Outcome after = Recfile({"verify", data_});
  EXPECT_EQ(after.status, 0) << after.err;
}

}  // namespace
}  // namespace recfile_test
