// A station killed at any write of a change, while another station has the file open: the other
// station's next operation finishes or undoes the dead one's change and goes on (no 46, no
// rebuild with the file to itself); every change the dead station reported is there, its change
// under way is there whole or not at all, and `recfile verify` passes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/store/error_code.h"
#include "tests/store/faulty_file_system.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using store::Status;
using namespace store_test;
namespace err = platform::error;

std::string TimeOf(int i) { return "T" + std::to_string(1000 + i); }

Status Rename(RecordFile& file, int i, const std::string& title) {
  Status status = file.Get(i + 1);
  if (!status.ok()) return status;
  file.FieldAt(kTitle).SetString(title);
  file.FieldAt(kCategory).SetString("MOVED");
  return file.Put();
}

// The dying station: waits for go, renames tapes (one, or several in a change batch), reporting
// each one done with its number on report_fd, and stops for good at the nth write of the file
// system, after saying so ('!').
[[noreturn]] void DyingStation(const std::string& path, int go_fd, int report_fd, int nth,
                               bool batch) {
  FaultyFileSystem files;
  int calls = 0;
  files.FailOn({[&](const CallInfo&) {
                  if (++calls == nth) {
                    if (::write(report_fd, "!", 1) != 1) ::_exit(7);
                    for (;;) ::pause();
                  }
                  return false;
                },
                1, 0});
  RecordFile file(path, TapesDecl());
  char go;
  if (::read(go_fd, &go, 1) != 1 || !file.Open(Access::kShared).ok()) ::_exit(2);
  calls = 0;  // the open's own calls are not counted
  {
    std::optional<RecordFile::ChangeBatch> run;
    if (batch) run.emplace(file);
    for (int i = 5; i < (batch ? 12 : 6); ++i) {
      if (!Rename(file, i, "renamed " + std::to_string(i)).ok()) ::_exit(3);
      const char done = static_cast<char>('0' + i);
      if (::write(report_fd, &done, 1) != 1) ::_exit(4);
    }
    if (run && !run->End().ok()) ::_exit(5);
  }
  if (::write(report_fd, ".", 1) != 1) ::_exit(6);  // never stopped: nth is past the last write
  for (;;) ::pause();
}

class DeadStationTest : public ::testing::TestWithParam<bool> {};

TEST_P(DeadStationTest, TheNextStationFinishesAChangeLeftByAStationKilledAtAnyWrite) {
  const bool batch = GetParam();
  int finished = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("killed at write " + std::to_string(nth));
    ScratchFolder folder("store-test", MemoryRoot());
    const std::string path = folder.File("TAPES.DAT");
    TapeModel model;
    {
      RecordFile file(path, TapesDecl());
      CreateAndOpen(file);
      for (int i = 0; i < 30; ++i) {
        SetTape(file, 80000 + i, TimeOf(i), "tape " + std::to_string(i), "C");
        ASSERT_TRUE(file.Add().ok());
        model[TimeOf(i)] = "tape " + std::to_string(i);
      }
    }
    int go[2], report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t dying = ::fork();
    if (dying == 0) DyingStation(path, go[0], report[1], nth, batch);
    ::close(report[1]);
    RecordFile other(path, TapesDecl());  // the station that goes on
    ASSERT_TRUE(other.Open(Access::kShared).ok());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    std::string reports;
    char c = 0;
    while (::read(report[0], &c, 1) == 1 && c != '!' && c != '.') reports += c;
    ::kill(dying, SIGKILL);
    ::waitpid(dying, nullptr, 0);
    ::close(go[1]);
    ::close(report[0]);
    if (c == '.') break;  // every write has been tried
    ASSERT_EQ(c, '!');

    // The dead station's reported changes, and the one under way either way.
    std::vector<TapeModel> allowed;
    for (char done : reports) model[TimeOf(done - '0')] = "renamed " + std::to_string(done - '0');
    allowed.push_back(model);
    const int next = reports.empty() ? 5 : reports.back() - '0' + 1;
    TapeModel with_next = model;
    with_next[TimeOf(next)] = "renamed " + std::to_string(next);
    allowed.push_back(with_next);

    store::Result<int64_t> count = other.RecordCount();
    ASSERT_TRUE(count.ok()) << count.status.ToString();
    const TapeModel found = TapesIn(other);
    EXPECT_TRUE(found == allowed[0] || found == allowed[1]);
    // The station can change the file again at once.
    EXPECT_EQ(Rename(other, 20, "after").code(), 0);
    ASSERT_TRUE(other.Close().ok());
    EXPECT_EQ(VerifyComplaint(path), "");
    ++finished;
    if (HasFailure()) return;
  }
  EXPECT_GT(finished, 5);
  std::printf("%d kills, each at a write of the change\n", finished);
}

INSTANTIATE_TEST_SUITE_P(Changes, DeadStationTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("InChangeBatches") : std::string("OneByOne");
});

}  // namespace
