// A writing process killed at chosen moments: inside a change (at a chosen call while the data
// file is marked as changing), between two changes, and just after a change ended, before the
// writer could report it. After every kill the file is reopened (rebuilt on 46): every change the
// writer reported is there, nothing else is (apart from the one change that was under way), and
// both keys agree with the data. The writer works either one change at a time or inside change
// batches of random length, whose key pages and counts reach the files only when a run of writes
// ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "platform/store/error_code.h"
#include "platform/store/file_system.h"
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

// Where the data file's header keeps the mark of a change under way (its lowest bit).
constexpr off_t kFlagsOffset = 32;

// The writer's file system: does the system's work, but kills the writer at the moment chosen,
// told by the changes it sees begin and end: a header write that sets the data file's mark
// begins a change (or a batch's run of them), the one that clears it ends it.
class KillAtCall final : public store::ForwardingFileSystem {
 public:
  enum class When {
    kInsideAChange,   // before the nth call that changes a file from the mth mark on, marked
    kBetweenChanges,  // before the mth mark: every change so far done and reported
    kAfterAChange,    // after the mth change ended: one-by-one, done but not yet reported
  };
  KillAtCall(std::string data_name, When when, int mth, int nth)
      : data_name_(std::move(data_name)), when_(when), mth_(mth), nth_(nth) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    const int fd = next().Open(path, flags, mode);
    if (fd >= 0 && std::filesystem::path(path).filename() == data_name_) data_fds_.insert(fd);
    return fd;
  }
  int Close(int fd) override {
    data_fds_.erase(fd);
    return next().Close(fd);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    const bool marks = data_fds_.count(fd) && offset <= kFlagsOffset &&
                       offset + static_cast<off_t>(size) > kFlagsOffset;
    const bool mark = marks && (static_cast<const uint8_t*>(data)[kFlagsOffset - offset] & 1);
    if (marks && mark && !marked_ && ++marks_ == mth_ && when_ == When::kBetweenChanges) {
      ::raise(SIGKILL);
    }
    Before();
    const ssize_t written = next().WriteAt(fd, data, size, offset);
    if (marks && marked_ && !mark && marks_ == mth_ && when_ == When::kAfterAChange) {
      ::raise(SIGKILL);
    }
    if (marks) marked_ = mark;
    return written;
  }
  int Truncate(int fd, off_t size) override {
    Before();
    return next().Truncate(fd, size);
  }
  int Sync(int fd) override {
    Before();
    return next().Sync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Before();
    return next().Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    Before();
    return next().Link(from, to);
  }
  int Unlink(const std::string& path) override {
    Before();
    return next().Unlink(path);
  }
  int SyncFolder(const std::string& folder) override {
    Before();
    return next().SyncFolder(folder);
  }

 private:
  // Every call that changes a file comes here first.
  void Before() {
    if (when_ == When::kInsideAChange && marked_ && marks_ >= mth_ && ++calls_ >= nth_) {
      ::raise(SIGKILL);
    }
  }

  const std::string data_name_;
  const When when_;
  const int mth_;
  const int nth_;
  std::set<int> data_fds_;
  bool marked_ = false;  // the file was finished when the writer began
  int marks_ = 0;        // changes (or runs) begun
  int calls_ = 0;        // calls made while marked from the mth mark on
};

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
  // Kills, not power cuts: the disk is not needed.
  ScratchFolder folder("store-test", MemoryRoot());
  const std::string path = folder.File("S.DAT");
  {
    RecordFile file(path, SerialDecl());
    ASSERT_TRUE(file.Create().ok());
  }
  std::map<int32_t, int32_t> expected;  // position -> serial
  std::mt19937 random(4242);
  int unfinished = 0;
  constexpr int kKills = 220;
  for (int kill = 0; kill < kKills; ++kill) {
    // Each kind of moment in turn, at a chosen change and call: a batch's run writes its slots
    // and pages in one go at its end, hundreds of calls.
    const auto when = static_cast<KillAtCall::When>(kill % 3);
    const int mth = 1 + static_cast<int>(random() % (GetParam() ? 2 : 4));
    const int nth = 1 + static_cast<int>(random() % (GetParam() ? 600 : 20));
    const auto seed = static_cast<uint32_t>(random());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int serial_base = (kill + 1) * 1000000;
    pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      KillAtCall killer("S.DAT", when, mth, nth);
      store::SetFileSystem(&killer);
      Writer(path, fds[1], seed, serial_base, GetParam());
    }
    ::close(fds[1]);
    std::string reports;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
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

    // A kill in the middle of a change leaves the data file marked. The next station finishes
    // that change when it opens the file shared; a program starting alone rebuilds it. Both
    // are tried, in turn.
    std::ifstream header(path, std::ios::binary);
    header.seekg(kFlagsOffset);
    const bool marked = header.get() & 1;
    header.close();
    ASSERT_EQ(marked, when == KillAtCall::When::kInsideAChange) << "kill " << kill;
    RecordFile file(path, SerialDecl());
    if (marked && ++unfinished % 2 == 0) {
      ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
      ASSERT_EQ(file.Build().code(), 0);
      ASSERT_TRUE(file.Close().ok());
    }
    ASSERT_EQ(file.Open(Access::kShared).code(), 0);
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
    if (when == KillAtCall::When::kBetweenChanges) {
      EXPECT_TRUE(differing.empty()) << "nothing was under way at kill " << kill;
    }
    if (when == KillAtCall::When::kAfterAChange && !GetParam()) {
      EXPECT_EQ(differing.size(), 1u) << "the change done but not reported is kept, kill " << kill;
    }
    EXPECT_EQ(file.RecordCount().value, static_cast<int64_t>(actual.size()));
    for (size_t key : {0u, 1u}) {
      ASSERT_TRUE(file.SetKeyStart(key).ok());
      size_t walked = 0;
      store::Status step;
      while ((step = file.Next()).ok()) ++walked;
      ASSERT_EQ(step.code(), err::kRecordNotAvailable) << step.ToString();
      EXPECT_EQ(walked, actual.size());
    }
    expected = actual;
  }
  EXPECT_GT(expected.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "InChangeBatches" : "OneByOne";
});

}  // namespace

namespace {

// Raw bytes of a file, read and written in place, to leave it as a killed writer would.
std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t at, size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::vector<uint8_t> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  return bytes;
}

void WriteBytes(const std::string& path, uint64_t at, const std::vector<uint8_t>& bytes) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(at));
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The system writes a slot that crosses a 4 KiB boundary in two pieces, and a writer killed
// between them leaves the first piece new and the rest as it was (or, at the end of the file,
// missing). The rebuild that follows the crash must finish that slot from the journal.
TEST(TornSlotTest, TheRebuildFinishesASlotCutAtAPageBoundary) {
  enum class Write { kRewrite, kAddIntoFreeSlot, kAddAtTheEnd, kRewriteWithDamagedJournal };
  for (Write write : {Write::kRewrite, Write::kAddIntoFreeSlot, Write::kAddAtTheEnd,
                      Write::kRewriteWithDamagedJournal}) {
    SCOPED_TRACE(static_cast<int>(write));
    ScratchFolder folder;
    const std::string path = folder.File("S.DAT");
    RecordFile file(path, SerialDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    const uint32_t header_length = ReadBytes(path, 12, 1)[0] | ReadBytes(path, 13, 1)[0] << 8;
    const uint32_t slot_length = ReadBytes(path, 20, 1)[0];
    // A slot cut before its serial (the record's last four bytes), so that a torn write shows.
    const uint32_t serial_in_slot = slot_length - 4;
    auto offset = [&](int32_t p) { return header_length + uint64_t(p - 1) * slot_length; };
    int32_t cut = 1;
    while (!(offset(cut) / 4096 != (offset(cut) + slot_length - 1) / 4096 &&
             (offset(cut) / 4096 + 1) * 4096 - offset(cut) <= serial_in_slot)) {
      ++cut;
    }
    const uint64_t boundary = (offset(cut) / 4096 + 1) * 4096;
    auto add = [&](int32_t serial) {
      file.ClearRecord();
      file.FieldAt(0).SetString("name " + std::to_string(serial));
      file.FieldAt(2).SetLong(serial);
      ASSERT_EQ(file.Add().code(), 0);
    };
    const int32_t last = write == Write::kAddAtTheEnd ? cut - 1 : cut + 1;
    for (int32_t p = 1; p <= last; ++p) add(p);
    if (write == Write::kAddIntoFreeSlot) {
      ASSERT_TRUE(file.Get(cut).ok());
      ASSERT_TRUE(file.Delete().ok());
    }
    const std::vector<uint8_t> before =
        ReadBytes(path, boundary, static_cast<size_t>(offset(cut) + slot_length - boundary));
    if (write == Write::kRewrite || write == Write::kRewriteWithDamagedJournal) {
      ASSERT_TRUE(file.Get(cut).ok());
      file.FieldAt(2).SetLong(777);
      ASSERT_TRUE(file.Put().ok());
    } else {
      add(777);
      ASSERT_EQ(file.CurrentPosition(), cut);
    }
    // The journal as the change left it, before the close synced the files and started it over.
    const std::string journal = folder.File("S.JNL");
    std::filesystem::copy_file(journal, journal + ".kept");
    ASSERT_TRUE(file.Close().ok());
    std::filesystem::rename(journal + ".kept", journal);

    // The kill: the slot's second piece as before, the change left unfinished.
    if (write == Write::kAddAtTheEnd) {
      // The header still counts the slots before it, as when the change began.
      std::filesystem::resize_file(path, boundary);
      const auto old = static_cast<uint8_t>(cut - 1);
      WriteBytes(path, 36, {old, 0, 0, 0, old, 0, 0, 0});
    } else {
      WriteBytes(path, boundary, before);
    }
    // The header as the change began: marked in progress, with the counter it had then.
    std::vector<uint8_t> counter = ReadBytes(path, 24, 8);
    for (uint8_t& byte : counter) {
      if (byte-- != 0) break;
    }
    WriteBytes(path, 24, counter);
    WriteBytes(path, 32, {1});
    if (write == Write::kRewriteWithDamagedJournal) {
      // A byte inside the first entry after the journal's start: the chain stops before it.
      WriteBytes(journal, 600, {static_cast<uint8_t>(ReadBytes(journal, 600, 1)[0] ^ 0xFF)});
    }

    ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
    ASSERT_EQ(file.Build().code(), 0);
    ASSERT_EQ(file.Get(cut).code(), 0);
    if (write == Write::kRewriteWithDamagedJournal) {
      // An entry that fails its check is not applied: the slot stays as the kill left it.
      EXPECT_EQ(file.FieldAt(2).GetLong(), cut);
    } else {
      EXPECT_EQ(file.FieldAt(2).GetLong(), 777);
      EXPECT_EQ(file.FieldAt(0).GetString().substr(0, 5), "name ");
    }
    EXPECT_EQ(file.RecordCount().value, last + (write == Write::kAddAtTheEnd ? 1 : 0));
  }
}

}  // namespace

namespace {

// A data file put back from a backup, with its key files deleted as the user guide says, keeps
// its own records: the journal beside it holds a newer image of one slot, which is not applied.
TEST(TornSlotTest, ARestoredBackupIsNotGivenTheJournalsNewerSlot) {
  ScratchFolder folder;
  const std::string path = folder.File("S.DAT");
  RecordFile file(path, SerialDecl());
  ASSERT_TRUE(file.Create().ok());
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  for (int32_t serial = 1; serial <= 200; ++serial) {
    file.ClearRecord();
    file.FieldAt(2).SetLong(serial);
    ASSERT_TRUE(file.Add().ok());
  }
  ASSERT_TRUE(file.Close().ok());
  std::filesystem::copy_file(path, folder.File("backup"));
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  for (int32_t position = 1; position <= 200; ++position) {
    ASSERT_TRUE(file.Get(position).ok());
    file.FieldAt(2).SetLong(1000 + position);
    ASSERT_TRUE(file.Put().ok());
  }
  ASSERT_TRUE(file.Close().ok());
  ASSERT_TRUE(std::filesystem::exists(folder.File("S.JNL")));

  std::filesystem::copy_file(folder.File("backup"), path,
                             std::filesystem::copy_options::overwrite_existing);
  for (size_t key = 0; key < 2; ++key) std::filesystem::remove(file.KeyFilePath(key));
  ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
  ASSERT_EQ(file.Build().code(), 0);
  for (int32_t position = 1; position <= 200; ++position) {
    ASSERT_TRUE(file.Get(position).ok());
    EXPECT_EQ(file.FieldAt(2).GetLong(), position);
  }
}

}  // namespace
