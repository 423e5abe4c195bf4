// A writing process killed with SIGKILL at random moments. After every kill the file is reopened
// (rebuilt on 46): every change the writer reported is there, nothing else is (apart from the one
// change that was under way), and both keys agree with the data. The writer works either one
// change at a time or inside change batches of random length, whose key pages and counts reach
// the files only when a run of writes ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

store::FileDecl SerialDecl() {
  store::FileDecl decl;
  decl.prefix = "S";
  decl.record_length = 48;
  decl.fields = {store::StringField("NAME", 0, 40), store::LongField("NUMBER", 40),
                 store::LongField("SERIAL", 44)};
  decl.keys = {{"BYNAME", {"NAME"}, true, true}, {"BYNUMBER", {"NUMBER", "SERIAL"}, true, true}};
  return decl;
}

// The writer: random adds, rewrites and deletes; after each one that succeeded it reports
// "A|P|D position serial" on the pipe.
[[noreturn]] void Writer(const std::string& path, int report_fd, uint32_t seed, int serial,
                         bool in_change_batches) {
  RecordFile file(path, SerialDecl());
  if (!file.Open(Access::kShared).ok()) ::_exit(90);
  std::mt19937 random(seed);
  std::optional<RecordFile::ChangeBatch> batch;
  int left_in_batch = 0;
  for (;;) {
    if (in_change_batches && left_in_batch-- <= 0) {
      batch.reset();
      batch.emplace(file);
      left_in_batch = static_cast<int>(random() % 600);
    }
    int choice = static_cast<int>(random() % 10);
    int64_t count = file.RecordCount().value;
    char line[64];
    int n = 0;
    ++serial;
    if (choice < 5 || count < 20) {
      file.ClearRecord();
      file.FieldAt(0).SetString("name " + std::to_string(random() % 1000));
      file.FieldAt(1).SetLong(static_cast<int32_t>(random() % 100));
      file.FieldAt(2).SetLong(serial);
      if (!file.Add().ok()) ::_exit(91);
      n = std::snprintf(line, sizeof line, "A %d %d\n", file.CurrentPosition(), serial);
    } else {
      if (!file.SetKeyToOrdinal(1, 1 + static_cast<int64_t>(random() % count)).ok() ||
          !file.Next().ok()) {
        ::_exit(92);
      }
      if (choice < 8) {
        file.FieldAt(0).SetString("renamed " + std::to_string(random() % 1000));
        file.FieldAt(2).SetLong(serial);
        if (!file.Put().ok()) ::_exit(93);
        n = std::snprintf(line, sizeof line, "P %d %d\n", file.CurrentPosition(), serial);
      } else {
        int32_t position = file.CurrentPosition();
        if (!file.Delete().ok()) ::_exit(94);
        n = std::snprintf(line, sizeof line, "D %d 0\n", position);
      }
    }
    if (::write(report_fd, line, static_cast<size_t>(n)) != n) ::_exit(95);
  }
}

std::map<int32_t, int32_t> ActualRecords(RecordFile& file) {
  std::map<int32_t, int32_t> records;
  EXPECT_TRUE(file.SetRecordOrder().ok());
  while (file.Next().ok()) records[file.CurrentPosition()] = file.FieldAt(2).GetLong();
  return records;
}

class CrashTest : public ::testing::TestWithParam<bool> {};

TEST_P(CrashTest, KilledWriterLosesNoReportedChange) {
  ScratchFolder folder;
  const std::string path = folder.File("S.DAT");
  {
    RecordFile file(path, SerialDecl());
    ASSERT_TRUE(file.Create().ok());
  }
  std::map<int32_t, int32_t> expected;  // position -> serial
  std::mt19937 random(4242);
  int rebuilds = 0;
  constexpr int kKills = 220;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int serial_base = (kill + 1) * 1000000;
    pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      Writer(path, fds[1], static_cast<uint32_t>(random()), serial_base, GetParam());
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(300 + random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
    std::string reports;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, n);
    ::close(fds[0]);
    std::istringstream lines(reports);
    char op;
    int32_t position, serial;
    while (lines >> op >> position >> serial) {
      if (op == 'D') {
        expected.erase(position);
      } else {
        expected[position] = serial;
      }
    }

    RecordFile file(path, SerialDecl());
    int code = file.Open(Access::kShared).code();
    if (code == err::kKeyFileMustBeRebuilt) {
      ++rebuilds;
      ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
      ASSERT_TRUE(file.Build().ok()) << ERROR();
      file.Close();
      code = file.Open(Access::kShared).code();
    }
    ASSERT_EQ(code, 0) << ERROR();
    std::map<int32_t, int32_t> actual = ActualRecords(file);
    // Only the change under way at the kill may differ: one position, with a serial of this
    // round (an add or rewrite that finished unreported) or gone (such a delete).
    std::vector<int32_t> differing;
    for (const auto& [p, s] : expected) {
      if (!actual.count(p) || actual[p] != s) differing.push_back(p);
    }
    for (const auto& [p, s] : actual) {
      if (!expected.count(p)) differing.push_back(p);
    }
    std::sort(differing.begin(), differing.end());
    differing.erase(std::unique(differing.begin(), differing.end()), differing.end());
    ASSERT_LE(differing.size(), 1u) << "kill " << kill;
    if (!differing.empty() && actual.count(differing[0])) {
      EXPECT_GT(actual[differing[0]], serial_base) << "kill " << kill;
    }
    EXPECT_EQ(file.RecordCount().value, static_cast<int64_t>(actual.size()));
    for (size_t key : {0u, 1u}) {
      ASSERT_TRUE(file.SetKeyStart(key).ok());
      size_t walked = 0;
      while (file.Next().ok()) ++walked;
      ASSERT_EQ(ERRORCODE(), err::kRecordNotAvailable) << ERROR();
      EXPECT_EQ(walked, actual.size());
    }
    expected = actual;
  }
  // The kills must have hit the middle of changes, or the test proves nothing.
  EXPECT_GT(rebuilds, 5);
  EXPECT_GT(expected.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "InChangeBatches" : "OneByOne";
});

}  // namespace
