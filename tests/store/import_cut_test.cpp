// An import (store::BulkAppend) cut by a power failure at any moment: from the writes and syncs
// it made, every state the disk can be left in is opened as a program opens it, and the file
// holds the records it held before or those and every imported one (with replace: only the
// imported ones), never part; the import journal is gone and `recfile verify` passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/bulk_append.h"
#include "tests/store/cut_check.h"
#include "tests/store/faulty_file_system.h"
#include "tests/store/power_cut.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using store::Status;
using namespace store_test;

std::string TimeOf(int i) { return "T" + std::to_string(1000 + i); }

// Whether the import replaces the 30 records, and how many rows it adds (more than 30 or fewer:
// with replace, the rows that take the old slots are all of them or only the last); adds_first:
// records added in the same open just before (reported done, not yet checkpointed).
struct ImportCase {
  bool replace;
  int rows;
  int adds_first = 0;
};

class ImportCutTest : public ::testing::TestWithParam<ImportCase> {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 30; ++i) {
      SetTape(file, 80000 + i % 7, TimeOf(i), "tape " + std::to_string(i), "C");
      ASSERT_TRUE(file.Add().ok());
      before_[TimeOf(i)] = "tape " + std::to_string(i);
    }
    ASSERT_TRUE(file.Close().ok());
  }

  ScratchFolder base_{"import-cut"};
  std::string path_ = base_.File("TAPES.DAT");
  TapeModel before_;
};

TEST_P(ImportCutTest, EveryStateACutLeavesHoldsAllOfTheImportOrNone) {
  const bool replace = GetParam().replace;
  const int end = 500 + GetParam().rows;
  TapeModel before = before_;
  for (int i = 0; i < GetParam().adds_first; ++i) before[TimeOf(400 + i)] = "added first";
  TapeModel after = replace ? TapeModel() : before;
  for (int i = 500; i < end; ++i) after[TimeOf(i)] = "imported " + std::to_string(i);
  size_t adds_done = 0;  // the events of the adds before the import

  DiskSnapshot snapshot;
  std::vector<DiskEvent> events;
  {
    FaultyFileSystem files;
    files.Record(base_.path());
    RecordFile file(path_, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kExclusive).ok());
    for (int i = 0; i < GetParam().adds_first; ++i) {
      SetTape(file, 85000, TimeOf(400 + i), "added first", "C");
      ASSERT_TRUE(file.Add().ok());
    }
    adds_done = files.events().size();
    store::BulkAppend import(file);
    ASSERT_TRUE(import.Begin(replace).ok());
    for (int i = 500; i < end; ++i) {
      SetTape(file, 90000 + i % 11, TimeOf(i), "imported " + std::to_string(i), "NEW");
      ASSERT_TRUE(import.Append(file.Record()).ok());
    }
    const Status committed = import.Commit();
    ASSERT_TRUE(committed.ok()) << committed.ToString();
    ASSERT_TRUE(file.Close().ok());
    snapshot = files.snapshot();
    events = files.events();
  }

  // The second journal (the import marked as kept) is on the disk once the folder is synced
  // after its rename: from there the import must never be undone.
  size_t kept_from = events.size();
  int journals = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const DiskEvent& event = events[i];
    if (event.kind == DiskEvent::Kind::kRename && event.name.ends_with(".IMP")) ++journals;
    if (journals == 2 && event.kind == DiskEvent::Kind::kSyncFolder) {
      kept_from = i + 1;
      break;
    }
  }
  ASSERT_LT(kept_from, events.size()) << "the import was never marked as kept";
  CutCheck check;
  check.first_cut = adds_done;
  check.opened = [&](size_t cut, RecordFile& file, bool) -> std::string {
    const TapeModel found = TapesIn(file);
    if (found != before && found != after) {
      return "holds " + std::to_string(found.size()) + " tapes: part of the import";
    }
    if (cut >= kept_from && found != after) return "an import marked as kept was lost";
    return "";
  };
  check.closed = [](const std::string& path) -> std::string {
    return std::filesystem::exists(store::ImportJournalPath(path)) ? "the import journal was left"
                                                                   : "";
  };
  const size_t states = CheckEveryCut(snapshot, events, check);
  std::printf("%zu events, %zu states after a cut\n", events.size(), states);
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportCutTest,
                         ::testing::Values(ImportCase{false, 300}, ImportCase{true, 300},
                                           ImportCase{true, 20}, ImportCase{false, 300, 3}),
                         [](const auto& info) {
                           return std::string(info.param.replace ? "Replacing" : "Adding") +
                                  std::to_string(info.param.rows) +
                                  (info.param.adds_first ? "AfterAdds" : "");
                         });

}  // namespace
