// Several processes on one file: holds that wait and then fail with 43, exclusive opens refused
// while another station has the file open, locks that die with their process, changes seen by
// the other stations, and concurrent writers that lose or double nothing. Every case runs twice:
// on open-file-description locks, and on classic process locks, which the store falls back to
// where a file system refuses the first kind (the refusal is put in by the test).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/store/error_code.h"
#include "platform/store/os_file.h"
#include "platform/store/record_file_impl.h"
#include "tests/store/process_fixture.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

// Long enough that it only runs out when the other side is truly stuck, never for a slow machine.
constexpr int kGenerousMs = 60000;

// A pipe one side raises when it has reached a point and the other waits on.
struct Signal {
  int fds[2];
  Signal() { EXPECT_EQ(::pipe(fds), 0); }
  ~Signal() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Raise() const { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  void Wait() const {
    ASSERT_TRUE(RaisedWithin(kGenerousMs)) << "the other side never got there";
    char c;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
  }
  // True when the other side raised the signal within that time (it stays raised for Wait).
  bool RaisedWithin(int milliseconds) const {
    struct pollfd ready {
      fds[0], POLLIN, 0
    };
    return ::poll(&ready, 1, milliseconds) == 1;
  }
};

// Returns once the other side has raised either signal (or the generous time is up).
void WaitForEither(const Signal& one, const Signal& other) {
  struct pollfd ready[2] = {{one.fds[0], POLLIN, 0}, {other.fds[0], POLLIN, 0}};
  ::poll(ready, 2, kGenerousMs);
}

// The lock calls of a process that says when a station there was first refused the lock on one
// byte: from then on it can only have that lock by waiting for it, so whatever the other side
// does after hearing of it happens during the wait. Set by ReportRefusal.
int refusal_fd = -1;
off_t refused_byte = 0;
bool refusal_on_process_locks = false;

int LockCallReportingRefusal(int fd, int command, struct flock* lock) {
  const bool watched = lock->l_start == refused_byte;
  int rc = refusal_on_process_locks ? RefuseDescriptionLocks(fd, command, lock)
                                    : ::fcntl(fd, command, lock);
  if (rc != 0 && (errno == EAGAIN || errno == EACCES) && watched && refusal_fd >= 0) {
    int saved = errno;
    // A failed write leaves the other side to its deadline, which reports it.
    (void)!::write(refusal_fd, "x", 1);
    refusal_fd = -1;
    errno = saved;
  }
  return rc;
}

enum class Locks { kDescription, kProcessFallback };

class MultiProcessTest : public ::testing::TestWithParam<Locks> {
 protected:
  void SetUp() override {
    store::SetLockCall(GetParam() == Locks::kProcessFallback ? RefuseDescriptionLocks : nullptr);
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 10; ++i) {
      SetTape(file, 80000 + i, "", "tape " + std::to_string(i));
      ASSERT_TRUE(file.Add().ok());
    }
  }
  void TearDown() override {
    store::SetLockCall(nullptr);
    refusal_fd = -1;
  }
  // From now on this process raises refused when a lock on byte is first refused.
  void ReportRefusal(const Signal& refused, uint64_t byte) {
    refusal_fd = refused.fds[1];
    refused_byte = static_cast<off_t>(byte);
    refusal_on_process_locks = GetParam() == Locks::kProcessFallback;
    store::SetLockCall(LockCallReportingRefusal);
  }
  ScratchFolder folder_;
  std::string path_ = folder_.File("TAPES.DAT");
};

INSTANTIATE_TEST_SUITE_P(Locks, MultiProcessTest,
                         ::testing::Values(Locks::kDescription, Locks::kProcessFallback),
                         [](const auto& info) {
                           return info.param == Locks::kDescription ? "DescriptionLocks"
                                                                    : "ProcessLocks";
                         });

// What another process learns of the lock on one byte of the file with a classic F_GETLK: the
// kernel reports a description lock with l_pid -1 and a process lock with its owner's pid, so the
// answer tells which kind the store took. 0 means the byte is free, -2 that the query failed.
pid_t LockOwnerSeenByAnotherProcess(const std::string& path, uint64_t offset) {
  int answer[2];
  EXPECT_EQ(::pipe(answer), 0);
  pid_t child = ::fork();
  if (child == 0) {
    pid_t seen = -2;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    if (fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0) seen = lock.l_type == F_UNLCK ? 0 : lock.l_pid;
    ssize_t written = ::write(answer[1], &seen, sizeof seen);
    ::_exit(written == sizeof seen ? 0 : 1);
  }
  ::close(answer[1]);
  pid_t seen = -2;
  EXPECT_EQ(::read(answer[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  ::close(answer[0]);
  EXPECT_EQ(ExitCode(child), 0);
  return seen;
}

// The other cases would pass on description locks alone; this one shows which kind is in force.
TEST_P(MultiProcessTest, StationsLockWithTheKindTheFileSystemAccepts) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  ASSERT_TRUE(mine.Hold(0).ok());
  ASSERT_TRUE(mine.Get(2).ok());
  const uint64_t kLockBase = uint64_t{1} << 62;
  const pid_t expected = GetParam() == Locks::kDescription ? -1 : ::getpid();
  EXPECT_EQ(LockOwnerSeenByAnotherProcess(path_, kLockBase), expected);            // the open
  EXPECT_EQ(LockOwnerSeenByAnotherProcess(path_, kLockBase + 256 + 2), expected);  // the hold
  EXPECT_EQ(LockOwnerSeenByAnotherProcess(path_, kLockBase + 256 + 3), 0);         // no other
}

TEST_P(MultiProcessTest, HeldRecordMakesAnotherHoldWaitThenFailWith43) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  ASSERT_TRUE(mine.Hold(0).ok());
  ASSERT_TRUE(mine.Get(3).ok());
  EXPECT_EQ(mine.HeldPosition(), 3);
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    auto start = std::chrono::steady_clock::now();
    if (!other.Hold(0.1).ok()) return 89;
    int code = other.Get(3).code();
    auto waited = std::chrono::steady_clock::now() - start;
    if (code != err::kRecordIsAlreadyHeld) return 91;
    if (waited < std::chrono::milliseconds(90)) return 92;
    // Reading without a hold still works; writing the held record does not.
    if (!other.Get(3).ok()) return 93;
    if (other.Put().code() != err::kRecordIsAlreadyHeld) return 94;
    if (other.Delete().code() != err::kRecordIsAlreadyHeld) return 95;
    // Another record is free to hold.
    if (!other.Hold(0.1).ok()) return 89;
    return other.Get(4).ok() ? 0 : 96;
  });
  EXPECT_EQ(ExitCode(child), 0);
}

TEST_P(MultiProcessTest, LongHoldWaitSucceedsWhenTheHolderWrites) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  ASSERT_TRUE(mine.Hold(0).ok());
  ASSERT_TRUE(mine.Get(5).ok());
  // The child's lock calls tell the parent when its hold was first refused: from then on it can
  // only have the record by waiting, so the rewrite comes while the child is in its wait.
  Signal refused;
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    if (!other.Hold(120).ok()) return 94;
    ReportRefusal(refused, store::HoldLock(5));
    if (!other.Get(5).ok()) return 91;
    // The hold waited for the holder's rewrite and read what it wrote.
    return Title(other) == "rewritten" ? 0 : 92;
  });
  // Generous: it only runs out when the child never reached the hold.
  const bool child_waits = refused.RaisedWithin(kGenerousMs);
  EXPECT_TRUE(child_waits) << "the other station's hold was never refused";
  if (child_waits) {
    mine.FieldAt(kTitle).SetString("rewritten");
    ASSERT_EQ(mine.Put().code(), 0);
    EXPECT_EQ(mine.HeldPosition(), 0);
  }
  EXPECT_EQ(ExitCode(child), 0);
}

TEST_P(MultiProcessTest, ExclusiveOpenFailsWhileAnotherStationHasTheFileOpen) {
  store::SetLockWait(0);
  Signal opened;
  Signal finish;
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    opened.Raise();
    finish.Wait();
    return 0;
  });
  opened.Wait();
  RecordFile mine(path_, TapesDecl());
  EXPECT_EQ(mine.Open(Access::kExclusive).code(), err::kSharingViolation);
  EXPECT_TRUE(mine.Open(Access::kShared).ok());
  finish.Raise();
  EXPECT_EQ(ExitCode(child), 0);
}

// The other station closes the file only once this station's open has been refused, so the open
// succeeds only by waiting.
TEST_P(MultiProcessTest, OpenWaitsForTheLockWaitInForce) {
  Signal opened, refused;
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kExclusive).ok()) return 90;
    opened.Raise();
    return refused.RaisedWithin(kGenerousMs) ? 0 : 91;
  });
  opened.Wait();
  ReportRefusal(refused, store::kOpenLock);
  store::SetLockWait(120);
  RecordFile mine(path_, TapesDecl());
  EXPECT_EQ(mine.Open(Access::kShared).code(), 0);
  store::SetLockWait(0);
  EXPECT_EQ(ExitCode(child), 0);
}

TEST_P(MultiProcessTest, DeadProcessLeavesNothingLocked) {
  Signal ready;
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kExclusive).ok()) return 90;
    if (!other.Hold(0).ok()) return 89;
    if (!other.Get(2).ok()) return 91;
    ready.Raise();
    for (;;) ::pause();
  });
  ready.Wait();
  RecordFile mine(path_, TapesDecl());
  EXPECT_EQ(mine.Open(Access::kShared).code(), err::kSharingViolation);
  ::kill(child, SIGKILL);
  ExitCode(child);
  ASSERT_TRUE(mine.Open(Access::kExclusive).ok());
  ASSERT_TRUE(mine.Hold(0).ok());
  EXPECT_TRUE(mine.Get(2).ok());
}

TEST_P(MultiProcessTest, ChangesByAnotherStationAreSeenAtTheNextRead) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  ASSERT_TRUE(mine.RequestReadCache(kDateKey, 0.25).ok());
  ASSERT_TRUE(mine.SetKeyStart(kDateKey).ok());
  ASSERT_TRUE(mine.Next().ok());
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    for (int i = 0; i < 500; ++i) {
      SetTape(other, 1000 + i, "", "early " + std::to_string(i));
      if (!other.Add().ok()) return 91;
    }
    return 0;
  });
  ASSERT_EQ(ExitCode(child), 0);
  EXPECT_EQ(mine.RecordCount().value, 510);
  ASSERT_TRUE(mine.SetKeyStart(kDateKey).ok());
  ASSERT_TRUE(mine.Next().ok());
  EXPECT_EQ(Title(mine), "early 0");
  ASSERT_TRUE(mine.SetKeyToOrdinal(kDateKey, 501).ok());
  ASSERT_TRUE(mine.Next().ok());
  EXPECT_EQ(Title(mine), "tape 0");
}

TEST_P(MultiProcessTest, ConcurrentWritersLoseAndDoubleNothing) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(Spawn([&, w] {
      RecordFile file(path_, TapesDecl());
      if (!file.Open(Access::kShared).ok()) return 90;
      std::vector<int32_t> mine;
      for (int round = 0; round < kRounds; ++round) {
        SetTape(file, 90000 + round, "", "w" + std::to_string(w) + " " + std::to_string(round),
                "writer" + std::to_string(w));
        if (!file.Add().ok()) return 91;
        mine.push_back(file.CurrentPosition());
        if (round % 3 == 2) {
          // Rewrite one of ours under a hold, as the forms do.
          int32_t position = mine[round % mine.size()];
          if (!file.Hold(5).ok()) return 89;
          if (!file.Get(position).ok()) return 92;
          file.FieldAt(kSpeaker).SetString("rewritten");
          if (!file.Put().ok()) return 93;
        }
        if (round % 5 == 4) {
          int32_t position = mine.front();
          mine.erase(mine.begin());
          if (!file.Hold(5).ok()) return 89;
          if (!file.Get(position).ok()) return 94;
          if (!file.Delete().ok()) return 95;
        }
      }
      return 0;
    }));
  }
  for (pid_t child : children) EXPECT_EQ(ExitCode(child), 0);
  RecordFile file(path_, TapesDecl());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  const int per_writer = kRounds - kRounds / 5;
  EXPECT_EQ(file.RecordCount().value, 10 + kWriters * per_writer);
  for (int w = 0; w < kWriters; ++w) {
    file.ClearRecord();
    file.FieldAt(kCategory).SetString("writer" + std::to_string(w));
    ASSERT_TRUE(file.SetKeyToValue(kCategoryKey).ok());
    std::set<std::string> titles;
    while (file.Next().ok() &&
           file.FieldAt(kCategory).GetString().substr(0, 7) == "writer" + std::to_string(w)) {
      EXPECT_TRUE(titles.insert(Title(file)).second) << "doubled " << Title(file);
    }
    EXPECT_EQ(titles.size(), static_cast<size_t>(per_writer)) << w;
    // The writer deleted exactly its first kRounds / 5 records.
    EXPECT_EQ(titles.count("w" + std::to_string(w) + " 0"), 0u);
    EXPECT_EQ(titles.count("w" + std::to_string(w) + " " + std::to_string(kRounds - 1)), 1u);
  }
}

}  // namespace

namespace {

// A read scope gives one consistent view: another station's write waits until the scope ends,
// and the first read after the scope sees it.
TEST_P(MultiProcessTest, ReadScopeKeepsOtherWritersOutUntilItEnds) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  Signal child_kept_out, child_wrote;
  pid_t child;
  {
    RecordFile::ReadScope scope(mine);
    ASSERT_TRUE(mine.SetKeyStart(kDateKey).ok());
    ASSERT_TRUE(mine.Next().ok());
    child = Spawn([&] {
      RecordFile other(path_, TapesDecl());
      if (!other.Open(Access::kShared).ok()) return 90;
      ReportRefusal(child_kept_out, store::kChangeLock);
      SetTape(other, 1, "", "written meanwhile");
      if (!other.Add().ok()) return 91;
      child_wrote.Raise();
      return 0;
    });
    // The other station's change is refused the change lock the scope keeps, and waits for it
    // (while this station does nothing with the file, so only the scope can keep it out).
    WaitForEither(child_kept_out, child_wrote);
    EXPECT_TRUE(child_kept_out.RaisedWithin(0)) << "the other station's change was not refused";
    EXPECT_FALSE(child_wrote.RaisedWithin(0)) << "the other station wrote inside the scope";
    // Still inside the scope: the walk goes on over the file as it was.
    for (int i = 1; i < 10; ++i) {
      ASSERT_TRUE(mine.Next().ok());
      EXPECT_EQ(Title(mine), "tape " + std::to_string(i));
    }
    EXPECT_EQ(mine.RecordCount().value, 10);
  }
  child_wrote.Wait();
  ASSERT_EQ(ExitCode(child), 0);
  EXPECT_EQ(mine.RecordCount().value, 11);
  ASSERT_TRUE(mine.SetKeyStart(kDateKey).ok());
  ASSERT_TRUE(mine.Next().ok());
  EXPECT_EQ(Title(mine), "written meanwhile");
}

// Writes and held reads inside a scope still work, and the reads after them see the change.
TEST_P(MultiProcessTest, WritesAndHoldsInsideAReadScopeTakeTheirOwnLocks) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  RecordFile::ReadScope scope(mine);
  ASSERT_TRUE(mine.Get(2).ok());
  ASSERT_TRUE(mine.Hold(0).ok());
  ASSERT_TRUE(mine.Get(2).ok());
  EXPECT_EQ(mine.HeldPosition(), 2);
  mine.FieldAt(kTitle).SetString("renamed");
  ASSERT_TRUE(mine.Put().ok());
  SetTape(mine, 99, "", "added in scope");
  ASSERT_TRUE(mine.Add().ok());
  ASSERT_TRUE(mine.Get(2).ok());
  EXPECT_EQ(Title(mine), "renamed");
  EXPECT_EQ(mine.RecordCount().value, 11);
  // The reads after the writes hold the file again; closing it ends that, so another station
  // waiting to write goes on.
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    SetTape(other, 2, "", "other");
    return other.Add().ok() ? 0 : 91;
  });
  ASSERT_TRUE(mine.Close().ok());
  ASSERT_EQ(ExitCode(child), 0);
}

}  // namespace

namespace {

// A record read before is read again from the file once another station has rewritten it.
TEST_P(MultiProcessTest, RecordRewrittenByAnotherStationIsNotServedFromMemory) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  ASSERT_TRUE(mine.Get(4).ok());
  EXPECT_EQ(Title(mine), "tape 3");
  pid_t child = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok() || !other.Get(4).ok()) return 90;
    other.FieldAt(kTitle).SetString("rewritten elsewhere");
    return other.Put().ok() ? 0 : 91;
  });
  ASSERT_EQ(ExitCode(child), 0);
  ASSERT_TRUE(mine.Get(4).ok());
  EXPECT_EQ(Title(mine), "rewritten elsewhere");
}

}  // namespace

namespace {

// Rewrites record position's title, as a cascade does inside its batch.
void Rewrite(RecordFile& file, int32_t position, const std::string& title) {
  ASSERT_EQ(file.Get(position).code(), 0);
  file.FieldAt(kTitle).SetString(title);
  ASSERT_EQ(file.Put().code(), 0);
}

// Another station waits while a batch's run keeps the change lock, and only then: when a run
// has made its share of writes it lets the lock go, and the writes are there to read.
TEST_P(MultiProcessTest, ChangeBatchLetsOtherStationsInBetweenRuns) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  RecordFile::ChangeBatch batch(mine);
  for (int n = 1; n <= store::kBatchRunWrites; ++n) Rewrite(mine, 1 + n % 10, std::to_string(n));
  const int32_t last = 1 + store::kBatchRunWrites % 10;
  pid_t reader = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok() || !other.Get(last).ok()) return 90;
    return Title(other) == std::to_string(store::kBatchRunWrites) ? 0 : 91;
  });
  ASSERT_EQ(ExitCode(reader), 0);

  // A station that reads while a run is open waits until the run ends: paused, or at the end.
  for (bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "paused" : "ended");
    const std::string title = pause ? "before the pause" : "before the end";
    Rewrite(mine, 3, title);
    Signal kept_out, read;
    reader = Spawn([&] {
      ReportRefusal(kept_out, store::kChangeLock);
      RecordFile other(path_, TapesDecl());
      if (!other.Open(Access::kShared).ok() || !other.Get(3).ok()) return 90;
      read.Raise();
      return Title(other) == title ? 0 : 91;
    });
    // Refused while the run keeps the change lock, and still waiting for it.
    WaitForEither(kept_out, read);
    EXPECT_TRUE(kept_out.RaisedWithin(0)) << "the reader was not refused";
    EXPECT_FALSE(read.RaisedWithin(0)) << "the reader read while the run was open";
    ASSERT_EQ((pause ? mine.PauseChangeBatch() : batch.End()).code(), 0);
    EXPECT_TRUE(read.RaisedWithin(kGenerousMs));
    EXPECT_EQ(ExitCode(reader), 0);
  }
}

// A held read inside a batch that has to wait for another station's hold lets the change lock
// go first, so the holder can write (else both would wait for each other), and reads what the
// holder wrote.
TEST_P(MultiProcessTest, HeldReadInsideAChangeBatchWaitsWithoutTheChangeLock) {
  Signal held, refused;
  pid_t holder = Spawn([&] {
    RecordFile other(path_, TapesDecl());
    if (!other.Open(Access::kShared).ok()) return 90;
    if (!other.Hold(0).ok()) return 89;
    if (!other.Get(5).ok()) return 91;
    held.Raise();
    // The holder writes once the batch's held read has been refused, so that read waits for it.
    if (!refused.RaisedWithin(kGenerousMs)) return 93;
    other.FieldAt(kTitle).SetString("written by the holder");
    return other.Put().ok() ? 0 : 92;
  });
  held.Wait();
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  RecordFile::ChangeBatch batch(mine);
  Rewrite(mine, 1, "first of the batch");
  ReportRefusal(refused, store::HoldLock(5));
  ASSERT_TRUE(mine.Hold(20).ok());
  ASSERT_EQ(mine.Get(5).code(), 0);
  EXPECT_EQ(Title(mine), "written by the holder");
  EXPECT_EQ(mine.HeldPosition(), 5);
  mine.FieldAt(kTitle).SetString("cascaded");
  ASSERT_EQ(mine.Put().code(), 0);
  ASSERT_EQ(batch.End().code(), 0);
  EXPECT_EQ(ExitCode(holder), 0);
  RecordFile check(path_, TapesDecl());
  ASSERT_EQ(check.Open(Access::kShared).code(), 0);
  ASSERT_TRUE(check.Get(5).ok());
  EXPECT_EQ(Title(check), "cascaded");
  ASSERT_TRUE(check.Get(1).ok());
  EXPECT_EQ(Title(check), "first of the batch");
}

// Inside a run a hold takes no lock of its own (nobody else can take one while the run keeps the
// change lock), yet a record the batch still holds when its run ends, paused or at the end,
// stays refused to every other station until it is let go.
TEST_P(MultiProcessTest, RecordHeldInsideAChangeBatchStaysHeldWhenTheRunEnds) {
  RecordFile mine(path_, TapesDecl());
  ASSERT_TRUE(mine.Open(Access::kShared).ok());
  auto other_station_holds = [&](int32_t position) {
    pid_t other = Spawn([&] {
      RecordFile station(path_, TapesDecl());
      if (!station.Open(Access::kShared).ok()) return 90;
      if (!station.Hold(0).ok()) return 89;
      const int code = station.Get(position).code();
      if (code == 0) return 0;
      if (code != err::kRecordIsAlreadyHeld) return 91;
      if (!station.Get(position).ok()) return 92;  // reading without a hold still works
      return station.Put().code() == err::kRecordIsAlreadyHeld ? 1 : 93;
    });
    return ExitCode(other);
  };
  for (bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "paused" : "ended");
    RecordFile::ChangeBatch batch(mine);
    Rewrite(mine, 1, "opens the run");
    ASSERT_TRUE(mine.Hold(0).ok());
    ASSERT_TRUE(mine.Get(7).ok());
    mine.FieldAt(kTitle).SetString("held through the run");
    ASSERT_EQ(mine.Put().code(), 0);  // a held record written and let go inside the run
    ASSERT_TRUE(mine.Hold(0).ok());
    ASSERT_TRUE(mine.Get(6).ok());
    ASSERT_EQ(mine.HeldPosition(), 6);
    ASSERT_EQ((pause ? mine.PauseChangeBatch() : batch.End()).code(), 0);
    EXPECT_EQ(mine.HeldPosition(), 6);
    EXPECT_EQ(other_station_holds(6), 1) << "the held record was free to another station";
    EXPECT_EQ(other_station_holds(7), 0) << "the record written in the run stayed held";
    ASSERT_TRUE(mine.Release().ok());
    EXPECT_EQ(other_station_holds(6), 0) << "the record let go stayed held";
  }
}

}  // namespace
