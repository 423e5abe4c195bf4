// A power cut at every moment of a run of changes: from the writes and syncs the store made,
// every state the disk can be left in is built (writes since a file's last sync there or not,
// torn at a sector, names since the folder's sync kept up to a point), opened as a program opens
// it, and checked: every change reported done is there, nothing else is but the change under
// way (a change batch's run: its changes up to some point, in order), and `recfile verify`
// passes.
#include "tests/store/power_cut.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/os_file.h"
#include "tests/store/cut_check.h"
#include "tests/store/faulty_file_system.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using store::Status;
using namespace store_test;
namespace fs = std::filesystem;

std::string TimeOf(int i) { return "T" + std::to_string(1000 + i); }

// The events of one operation, and what the file may hold after a cut among them.
struct Span {
  std::string what;
  size_t from = 0;
  size_t to = 0;
  std::vector<TapeModel> allowed;  // the last one is what it holds once the operation returned
};

class PowerCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 40; ++i) {
      SetTape(file, 80000 + i % 9, TimeOf(i), "tape " + std::to_string(i),
              "C" + std::to_string(i % 3));
      ASSERT_TRUE(file.Add().ok());
      model_[TimeOf(i)] = "tape " + std::to_string(i);
    }
  }

  // Runs one operation that must succeed; changes lists the models its changes lead to, in
  // order (a batch's run has several).
  void Record(const std::string& what, const std::function<Status(std::vector<TapeModel>&)>& run) {
    Span span;
    span.what = what;
    span.from = files_->events().size();
    span.allowed.push_back(model_);
    Status status = run(span.allowed);
    ASSERT_TRUE(status.ok()) << what << ": " << status.ToString();
    span.to = files_->events().size();
    model_ = span.allowed.back();
    spans_.push_back(span);
  }

  // The models a cut after count events may leave.
  std::vector<TapeModel> Allowed(size_t count, const TapeModel& start) const {
    TapeModel done = start;
    for (const Span& span : spans_) {
      if (count >= span.to) {
        done = span.allowed.back();
      } else if (count > span.from) {
        return span.allowed;
      }
    }
    return {done};
  }

  ScratchFolder base_;
  std::string path_ = base_.File("TAPES.DAT");
  TapeModel model_;
  FaultyFileSystem* files_ = nullptr;
  std::vector<Span> spans_;
};

Status FindTape(RecordFile& file, const std::string& time) {
  EXPECT_TRUE(file.SetRecordOrder().ok());
  Status status;
  while ((status = file.Next()).ok()) {
    if (Trimmed(file.FieldAt(kTime).GetString()) == time) return status;
  }
  return status;
}

TEST_F(PowerCutTest, EveryStateACutCanLeaveKeepsWhatWasReportedDone) {
  const TapeModel start = model_;
  DiskSnapshot snapshot;
  std::vector<DiskEvent> events;
  {
    FaultyFileSystem files;
    files_ = &files;
    files.Record(base_.path());
    RecordFile file(path_, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    auto add = [&](int i) {
      return [&, i](std::vector<TapeModel>& models) {
        SetTape(file, 90000, TimeOf(i), "added " + std::to_string(i), "NEW");
        TapeModel after = models.back();
        after[TimeOf(i)] = "added " + std::to_string(i);
        models.push_back(after);
        return file.Add();
      };
    };
    auto rename = [&](int i, const std::string& title) {
      Status found = FindTape(file, TimeOf(i));
      if (!found.ok()) return found;
      file.FieldAt(kTitle).SetString(title);
      file.FieldAt(kCategory).SetString("MOVED");
      return file.Put();
    };
    // A change first, while the data header on the disk is clean.
    Record("change across a sector", [&](std::vector<TapeModel>& models) {
      TapeModel after = models.back();
      after[TimeOf(5)] = "renamed 5";
      models.push_back(after);
      return rename(5, "renamed 5");
    });
    Record("change", [&](std::vector<TapeModel>& models) {
      TapeModel after = models.back();
      after[TimeOf(3)] = "renamed 3";
      models.push_back(after);
      return rename(3, "renamed 3");
    });
    for (int i = 100; i < 104; ++i) Record("add " + std::to_string(i), add(i));
    Record("delete", [&](std::vector<TapeModel>& models) {
      Status found = FindTape(file, TimeOf(4));
      if (!found.ok()) return found;
      TapeModel after = models.back();
      after.erase(TimeOf(4));
      models.push_back(after);
      return file.Delete();
    });
    Record("add into the freed slot", add(104));
    {
      RecordFile::ChangeBatch batch(file);
      // Each run of the batch is one span: a cut keeps its changes up to some point.
      for (int run = 0; run < 2; ++run) {
        Record("batch run " + std::to_string(run), [&](std::vector<TapeModel>& models) {
          for (int i = 10 + run * 4; i < 14 + run * 4; ++i) {
            const std::string title = "batch " + std::to_string(i);
            TapeModel after = models.back();
            after[TimeOf(i)] = title;
            models.push_back(after);
            Status status = rename(i, title);
            if (!status.ok()) return status;
          }
          return run == 0 ? file.PauseChangeBatch() : batch.End();
        });
      }
    }
    ASSERT_TRUE(file.Close().ok());
    Record("rebuild", [&](std::vector<TapeModel>& models) {
      models.push_back(models.back());
      store::RemoveFile(file.KeyFilePath(1));
      Status status = store::SyncFolderOf(path_);
      if (status.ok()) status = file.Open(Access::kExclusive);
      if (status.code() == platform::error::kKeyFileMustBeRebuilt) status = file.Build();
      Status closed = file.Close();
      return status.ok() ? closed : status;
    });
    snapshot = files.snapshot();
    events = files.events();
    files_ = nullptr;
  }

  size_t syncs = 0, torn_candidates = 0;
  for (const DiskEvent& event : events) {
    if (event.kind == DiskEvent::Kind::kSync || event.kind == DiskEvent::Kind::kSyncFolder) ++syncs;
    if (event.kind == DiskEvent::Kind::kWrite &&
        event.offset / 512 != (event.offset + event.bytes.size() - 1) / 512) {
      ++torn_candidates;
    }
  }
  auto span_at = [this](size_t cut) {
    size_t span = 0;
    while (span < spans_.size() && spans_[span].to < cut) ++span;
    return span;
  };
  CutCheck check;
  check.opened = [&](size_t cut, RecordFile& file, bool rebuilt) -> std::string {
    // The journal finishes every change a cut interrupts: only a rebuild under way (with a
    // key file missing) needs another.
    const size_t at = span_at(cut);
    if (rebuilt && (at >= spans_.size() || spans_[at].what != "rebuild")) {
      return "the next station had to rebuild";
    }
    const std::vector<TapeModel> allowed = Allowed(cut, start);
    const TapeModel found = TapesIn(file);
    if (std::find(allowed.begin(), allowed.end(), found) == allowed.end()) {
      return "holds " + std::to_string(found.size()) + " tapes, not what was reported";
    }
    return "";
  };
  check.where = [&](size_t cut) {
    const size_t span = span_at(cut);
    return span < spans_.size() ? spans_[span].what : std::string("the end");
  };
  const size_t states = CheckEveryCut(snapshot, events, check);
  std::printf("%zu events (%zu syncs, %zu writes across a sector), %zu states after a cut\n",
              events.size(), syncs, torn_candidates, states);
}

// A station killed in the middle of a change batch's run leaves the run's slots in the journal
// and nothing of them in the files; the next station finishes the run from them. A cut at any
// moment of that finishing must leave it to be finished again, never half done.
TEST_F(PowerCutTest, ACutWhileARunCutShortIsFinishedLeavesItToBeFinishedAgain) {
  ScratchFolder cut_short;  // the folder as the killed station left it
  TapeModel after = model_;
  {
    RecordFile file(path_, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    RecordFile::ChangeBatch batch(file);
    for (int i = 10; i < 16; ++i) {
      ASSERT_TRUE(FindTape(file, TimeOf(i)).ok());
      file.FieldAt(kTitle).SetString("moved " + std::to_string(i));
      file.FieldAt(kCategory).SetString("MOVED");
      ASSERT_TRUE(file.Put().ok());
      after[TimeOf(i)] = "moved " + std::to_string(i);
    }
    for (const auto& entry : fs::directory_iterator(base_.path())) {
      fs::copy_file(entry.path(), fs::path(cut_short.path()) / entry.path().filename());
    }
    ASSERT_TRUE(batch.End().ok());
  }
  DiskSnapshot snapshot;
  std::vector<DiskEvent> events;
  {
    FaultyFileSystem files;
    files.Record(cut_short.path());
    RecordFile file(cut_short.File("TAPES.DAT"), TapesDecl());
    bool rebuilt = false;
    ASSERT_EQ(OpenAsAProgramDoes(file, &rebuilt), "");
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(TapesIn(file), after) << "the run's changes were reported done";
    ASSERT_TRUE(file.Close().ok());
    snapshot = files.snapshot();
    events = files.events();
  }
  CutCheck check;
  check.opened = [&](size_t, RecordFile& file, bool rebuilt) {
    if (rebuilt) return std::string("the next station had to rebuild");
    if (TapesIn(file) != after) return std::string("the run is not all there");
    return std::string();
  };
  (void)CheckEveryCut(snapshot, events, check);
}

// The first change of a new file makes its journal: a cut once the change is reported done must
// find the journal under its name with the change in it.
TEST(PowerCutFirstChangeTest, TheJournalMadeByTheFirstChangeKeepsItsName) {
  ScratchFolder base;
  const std::string path = base.File("TAPES.DAT");
  {
    RecordFile file(path, TapesDecl());
    CreateAndOpen(file);
    ASSERT_TRUE(file.Close().ok());
  }
  ASSERT_FALSE(fs::exists(base.File("TAPES.JNL")));
  DiskSnapshot snapshot;
  std::vector<DiskEvent> events;
  size_t added = 0;  // the events up to the add's return
  {
    FaultyFileSystem files;
    files.Record(base.path());
    RecordFile file(path, TapesDecl());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    SetTape(file, 90000, TimeOf(1), "first", "NEW");
    ASSERT_TRUE(file.Add().ok());
    added = files.events().size();
    ASSERT_TRUE(file.Close().ok());
    snapshot = files.snapshot();
    events = files.events();
  }
  ASSERT_TRUE(fs::exists(base.File("TAPES.JNL")));
  const TapeModel after = {{TimeOf(1), "first"}};
  CutCheck check;
  check.opened = [&](size_t cut, RecordFile& file, bool rebuilt) {
    if (rebuilt) return std::string("the next station had to rebuild");
    const TapeModel found = TapesIn(file);
    if (found != after && (cut >= added || !found.empty()))
      return std::string("the tape is not there");
    return std::string();
  };
  (void)CheckEveryCut(snapshot, events, check);
}

}  // namespace
