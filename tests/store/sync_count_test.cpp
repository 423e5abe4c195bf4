// A single change costs one sync (the journal's) and a share of the checkpoints that sync every
// file before the journal is used again: counted over many adds, and over the runs of a change
// batch, which write each key page once.
#include <string>

#include "platform/store/file_system.h"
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
  int syncs = 0;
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
}

}  // namespace
