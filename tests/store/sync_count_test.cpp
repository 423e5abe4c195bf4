// A single change costs one sync (the journal's) and a share of the checkpoints that sync every
// file before the journal is used again: counted over many adds, and over the runs of a change
// batch, which write each key page once.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "platform/store/file_system.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;

// Counts the syncs of files and folders, and the writes into each file.
class CountingFileSystem final : public store::ForwardingFileSystem {
 public:
  CountingFileSystem() { store::SetFileSystem(this); }
  ~CountingFileSystem() override { store::SetFileSystem(nullptr); }
  int Sync(int fd) override {
    ++syncs;
    return next().Sync(fd);
  }
  int SyncFolder(const std::string& folder) override {
    ++syncs;
    return next().SyncFolder(folder);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    const std::string path = PathOf(fd);
    if (path.ends_with(".JNL")) journal_bytes += size;
    if (path.ends_with(".KEY") && size > 0) {
      for (off_t page = offset / 4096; page <= (offset + off_t(size) - 1) / 4096; ++page) {
        ++key_page_writes[{path, page}];
      }
    }
    return next().WriteAt(fd, data, size, offset);
  }
  int syncs = 0;
  size_t journal_bytes = 0;
  std::map<std::pair<std::string, off_t>, int> key_page_writes;

 private:
  static std::string PathOf(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    return n > 0 ? std::string(path, n) : std::string();
  }
};

TEST(SyncCountTest, AThousandAddsTakeAtMostElevenHundredSyncs) {
  ScratchFolder folder;
  RecordFile file(folder.File("TAPES.DAT"), TapesDecl());
  CreateAndOpen(file);
  SetTape(file, 80000, "T0", "first", "C0");
  ASSERT_TRUE(file.Add().ok());  // the journal is made
  constexpr int kAdds = 1000;
  CountingFileSystem files;
  for (int i = 1; i <= kAdds; ++i) {
    SetTape(file, 80000 + i % 97, "T" + std::to_string(i), "tape " + std::to_string(i),
            "C" + std::to_string(i % 7));
    ASSERT_TRUE(file.Add().ok());
  }
  std::printf("%d syncs for %d adds: %.3f each\n", files.syncs, kAdds,
              static_cast<double>(files.syncs) / kAdds);
  EXPECT_LE(files.syncs, kAdds * 11 / 10);
  EXPECT_GE(files.syncs, kAdds) << "every add must reach the disk before it is reported";
}

// Past 2,048 single changes the journal is checkpointed (every file synced, then the journal's
// header) and starts over; what was written before and after stays, for another station too.
TEST(SyncCountTest, AFullJournalIsCheckpointedOnceAndKeepsEveryChange) {
  ScratchFolder folder("sync", MemoryRoot());
  RecordFile file(folder.File("TAPES.DAT"), TapesDecl());
  CreateAndOpen(file);
  SetTape(file, 80000, "T0", "first", "C0");
  ASSERT_TRUE(file.Add().ok());  // the journal is made
  constexpr int kAdds = 2100;
  int checkpoints = 0;
  {
    CountingFileSystem files;
    for (int i = 1; i <= kAdds; ++i) {
      SetTape(file, 80000 + i % 97, "T" + std::to_string(i), "tape " + std::to_string(i),
              "C" + std::to_string(i % 7));
      const int before = files.syncs;
      ASSERT_TRUE(file.Add().ok());
      if (files.syncs - before > 1) ++checkpoints;
    }
  }
  EXPECT_EQ(checkpoints, 1);
  RecordFile other(folder.File("TAPES.DAT"), TapesDecl());
  ASSERT_TRUE(other.Open(Access::kShared).ok());
  int found = 0;
  ASSERT_TRUE(other.SetRecordOrder().ok());
  while (other.Next().ok()) ++found;
  EXPECT_EQ(found, kAdds + 1);
  ASSERT_TRUE(other.Close().ok());
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(VerifyComplaint(folder.File("TAPES.DAT")), "");
}

// A change batch's own entries count by their bytes only: thousands of changes in a few runs
// take a sync per run and no checkpoint.
TEST(SyncCountTest, AChangeBatchOfThousandsSyncsOncePerRunWithoutACheckpoint) {
  ScratchFolder folder("sync", MemoryRoot());
  RecordFile file(folder.File("TAPES.DAT"), TapesDecl());
  CreateAndOpen(file);
  constexpr int kRecords = 3000;
  {
    RecordFile::ChangeBatch batch(file);
    for (int i = 0; i < kRecords; ++i) {
      SetTape(file, 80000 + i, "T" + std::to_string(i), "tape " + std::to_string(i), "C");
      ASSERT_TRUE(file.Add().ok());
    }
    ASSERT_TRUE(batch.End().ok());
  }
  CountingFileSystem files;
  {
    RecordFile::ChangeBatch batch(file);
    ASSERT_TRUE(file.SetRecordOrder().ok());
    while (file.Next().ok()) {
      file.FieldAt(kCategory).SetString("MOVED");
      ASSERT_TRUE(file.Put().ok());
    }
    ASSERT_TRUE(batch.End().ok());
  }
  EXPECT_EQ(files.syncs, 3) << "three runs of at most 1,024 changes";
}

TEST(SyncCountTest, AChangeBatchSyncsOncePerRun) {
  ScratchFolder folder;
  RecordFile file(folder.File("TAPES.DAT"), TapesDecl());
  CreateAndOpen(file);
  for (int i = 0; i < 300; ++i) {
    SetTape(file, 80000 + i, "T" + std::to_string(i), "tape " + std::to_string(i), "C");
    ASSERT_TRUE(file.Add().ok());
  }
  CountingFileSystem files;
  {
    RecordFile::ChangeBatch batch(file);
    ASSERT_TRUE(file.SetRecordOrder().ok());
    int changed = 0;
    while (file.Next().ok() && changed < 200) {
      file.FieldAt(kCategory).SetString("MOVED");
      ASSERT_TRUE(file.Put().ok());
      ++changed;
    }
    ASSERT_TRUE(batch.End().ok());
  }
  // One run of 200 changes: its journal sync, and at most one checkpoint (three files and the
  // journal).
  std::printf("%d syncs for a run of 200 changes\n", files.syncs);
  EXPECT_GE(files.syncs, 1);
  EXPECT_LE(files.syncs, 5);
  // Each key page reaches its file once, and the journal once: each change's entry holds its
  // slot (one sector), the run's last entry the key pages.
  int most = 0;
  for (const auto& [page, writes] : files.key_page_writes) most = std::max(most, writes);
  EXPECT_EQ(most, 1);
  const size_t pages = files.key_page_writes.size();
  std::printf("%zu journal bytes, %zu key pages\n", files.journal_bytes, pages);
  EXPECT_LE(files.journal_bytes, 200 * 512 + pages * (4096 + 16) + 2 * 4096);
}

}  // namespace
