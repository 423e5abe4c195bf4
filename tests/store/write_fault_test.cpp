// Every write of a change fails in turn, with each error a disk can give: the change is then
// reported failed and leaves no trace, or reported done and is there, after the file is opened
// again (and rebuilt when it says so); `recfile verify` passes; the failure names the file and
// carries the system's error; a single failed write never leaves the file to be rebuilt.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/data_file.h"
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
namespace fs = std::filesystem;

constexpr int kTapes = 60;

std::string TimeOf(int i) { return "T" + std::to_string(1000 + i); }

// One operation under test: runs on the open file, updates the model for what was reported
// done, and says whether it was a single change (one call, one result) or several.
struct Operation {
  const char* name;
  std::function<void(RecordFile&, TapeModel&, std::vector<Status>&)> run;
  bool needs_rebuild_first = false;  // the operation is a rebuild of a file that needs one
  // What is done before the fault is set, if anything.
  std::function<void(RecordFile&, TapeModel&, std::vector<Status>&)> prepare = nullptr;
};

void Add(RecordFile& file, TapeModel& model, std::vector<Status>& results, int i) {
  SetTape(file, 90000 + i % 7, TimeOf(i), "added " + std::to_string(i), "NEW");
  Status status = file.Add();
  if (status.ok()) model[TimeOf(i)] = "added " + std::to_string(i);
  results.push_back(status);
}

// Finds the tape by its time (record order) and leaves it current; the read's error, or 35.
Status Find(RecordFile& file, const std::string& time) {
  EXPECT_TRUE(file.SetRecordOrder().ok());
  Status status;
  while ((status = file.Next()).ok()) {
    if (Trimmed(file.FieldAt(kTime).GetString()) == time) return status;
  }
  return status.code() == err::kRecordNotAvailable ? Status(err::kRecordNotFound, "test") : status;
}

void Rename(RecordFile& file, TapeModel& model, std::vector<Status>& results, int i) {
  if (Status found = Find(file, TimeOf(i)); !found.ok()) {
    results.push_back(found);
    return;
  }
  const std::string title = "renamed " + std::to_string(i);
  file.FieldAt(kTitle).SetString(title);
  file.FieldAt(kCategory).SetString("MOVED");  // a key changes too
  Status status = file.Put();
  if (status.ok()) model[TimeOf(i)] = title;
  results.push_back(status);
}

void Remove(RecordFile& file, TapeModel& model, std::vector<Status>& results, int i) {
  if (Status found = Find(file, TimeOf(i)); !found.ok()) {
    results.push_back(found);
    return;
  }
  Status status = file.Delete();
  if (status.ok()) model.erase(TimeOf(i));
  results.push_back(status);
}

std::vector<Operation> Operations() {
  return {
      {"add", [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Add(f, m, r, 500); }},
      {"add into a freed slot",
       [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Add(f, m, r, 501); }, false,
       [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Remove(f, m, r, 7); }},
      {"change", [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Rename(f, m, r, 3); }},
      {"change of a slot across a sector",
       [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Rename(f, m, r, 5); }},
      {"delete", [](RecordFile& f, TapeModel& m, std::vector<Status>& r) { Remove(f, m, r, 4); }},
      {"change batch",
       [](RecordFile& f, TapeModel& m, std::vector<Status>& r) {
         RecordFile::ChangeBatch batch(f);
         for (int i = 10; i < 22; ++i) {
           Rename(f, m, r, i);
           if (i == 15) r.push_back(f.PauseChangeBatch());  // a run ends in the middle
         }
         r.push_back(batch.End());
       }},
      {"adds in a change batch",
       [](RecordFile& f, TapeModel& m, std::vector<Status>& r) {
         RecordFile::ChangeBatch batch(f);
         for (int i = 600; i < 610; ++i) Add(f, m, r, i);
         r.push_back(batch.End());
       }},
      {"rebuild", [](RecordFile& f, TapeModel&, std::vector<Status>& r) { r.push_back(f.Build()); },
       true},
  };
}

// The slot of tape 5 crosses a 512-byte sector; the others used alone do not.
TEST(WriteFaultSetUp, TheChosenSlotCrossesASector) {
  const int header = 512;  // the tape declaration fits in one sector of header
  const int slot = static_cast<int>(TapesDecl().record_length + store::kSlotRecordOffset);
  auto crosses = [&](int position) {
    int from = header + (position - 1) * slot;
    return from / 512 != (from + slot - 1) / 512;
  };
  EXPECT_TRUE(crosses(5 + 1));
  EXPECT_FALSE(crosses(3 + 1));
}

class WriteFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(base_.File("TAPES.DAT"), TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < kTapes; ++i) {
      SetTape(file, 80000 + i % 9, TimeOf(i), "tape " + std::to_string(i),
              "CAT" + std::to_string(i % 4));
      ASSERT_TRUE(file.Add().ok());
      start_[TimeOf(i)] = "tape " + std::to_string(i);
    }
  }

  // A fresh copy of the files in a folder of its own.
  std::string Copy(const ScratchFolder& folder) const {
    for (const auto& entry : fs::directory_iterator(base_.path())) {
      fs::copy_file(entry.path(), folder.File(entry.path().filename().string()));
    }
    return folder.File("TAPES.DAT");
  }

  // Runs op with the nth call that fault_when matches failing; false when the operation made
  // fewer such calls (nothing failed: every case has been tried).
  bool RunCase(const Operation& op, int error, int nth, bool sticky,
               bool (*when)(const CallInfo&)) {
    const std::string what = std::string(op.name) + ", " + std::strerror(error) + ", call " +
                             std::to_string(nth) + (sticky ? " on" : "");
    SCOPED_TRACE(what);
    ScratchFolder folder;
    const std::string path = Copy(folder);
    if (op.needs_rebuild_first) fs::remove(folder.File("TAPES.CATEGORYK1.KEY"));
    const TapeModel done = ModelWhenDone(op);
    FaultyFileSystem files;
    TapeModel model = start_;
    std::vector<Status> results;
    {
      RecordFile file(path, TapesDecl());
      const Access access = op.needs_rebuild_first ? Access::kExclusive : Access::kShared;
      Status opened = file.Open(access);
      EXPECT_TRUE(opened.ok() || op.needs_rebuild_first) << opened.ToString();
      if (op.prepare) {
        op.prepare(file, model, results);
        for (const Status& status : results) EXPECT_TRUE(status.ok()) << status.ToString();
        results.clear();
      }
      files.FailOn({when, nth, error, sticky});
      op.run(file, model, results);
      files.StopFailing();
      // With no fault the close has nothing to fail on; after one, the failed call said so.
      const Status closed = file.Close();
      if (files.failed() == 0) {
        EXPECT_TRUE(closed.ok()) << closed.ToString();
      }
    }
    if (files.failed() == 0) {
      for (const Status& status : results) EXPECT_TRUE(status.ok()) << status.ToString();
      return false;
    }
    bool any_failed = false;
    bool may_be_on_file = false;
    for (const Status& status : results) {
      if (status.ok()) continue;
      may_be_on_file = may_be_on_file || status.may_be_on_file();
      // After the first failure a batch may find its file left to be rebuilt.
      if (any_failed && status.code() == err::kKeyFileMustBeRebuilt) continue;
      any_failed = true;
      // The cause, with the file it concerned: the programs say "the disk is full" from these.
      EXPECT_EQ(status.os_error(), error) << status.ToString();
      // A file written under a temporary name is told by the name it was to take.
      const bool named = std::any_of(
          files.failed_paths().begin(), files.failed_paths().end(), [&](const std::string& path) {
            return path == status.file() || path.rfind(status.file() + ".new.", 0) == 0;
          });
      EXPECT_TRUE(named) << status.ToString();
      const int code =
          (error == EACCES || error == EROFS) ? err::kAccessDenied : err::kUnknownDosError;
      EXPECT_EQ(status.code(), code) << status.ToString();
    }
    // A failure nobody hears of would be a change reported done that may not be there.
    EXPECT_TRUE(any_failed) << "the failed call was not reported";
    RecordFile again(path, TapesDecl());
    bool rebuilt = false;
    const std::string problem = OpenAsAProgramDoes(again, &rebuilt);
    EXPECT_EQ(problem, "");
    if (problem.empty()) {
      // A failure that could not be undone says so: the change may come back when the disk
      // works again, and the volunteer is told to look before typing it again.
      const TapeModel found = TapesIn(again);
      if (may_be_on_file && found == done) {
        SUCCEED();
      } else {
        EXPECT_EQ(found, model) << (may_be_on_file ? "nor as if done" : "reported not on file");
      }
    }
    const bool batch = results.size() > 1;
    // One failed write of a single change is undone on the spot: nobody has to rebuild.
    if (!sticky && !batch && !op.needs_rebuild_first) {
      EXPECT_FALSE(rebuilt);
    }
    EXPECT_TRUE(again.Close().ok());
    EXPECT_EQ(VerifyComplaint(path), "");
    return true;
  }

  // The tapes when the operation succeeds, run on a copy of its own with no fault.
  TapeModel ModelWhenDone(const Operation& op) const {
    ScratchFolder folder;
    const std::string path = Copy(folder);
    if (op.needs_rebuild_first) fs::remove(folder.File("TAPES.CATEGORYK1.KEY"));
    TapeModel model = start_;
    std::vector<Status> results;
    RecordFile file(path, TapesDecl());
    const Status opened = file.Open(op.needs_rebuild_first ? Access::kExclusive : Access::kShared);
    EXPECT_TRUE(opened.ok() || op.needs_rebuild_first) << opened.ToString();
    if (op.prepare) op.prepare(file, model, results);
    op.run(file, model, results);
    EXPECT_TRUE(file.Close().ok());
    return model;
  }

  void RunAll(const std::vector<int>& errors, bool sticky, bool (*when)(const CallInfo&)) {
    int cases = 0;
    for (const Operation& op : Operations()) {
      for (int error : errors) {
        int nth = 1;
        while (RunCase(op, error, nth, sticky, when)) {
          ++nth;
          ++cases;
          if (HasFailure()) return;  // one case explained is worth more than a flood
        }
        if (!sticky) {
          ASSERT_GT(nth, 1) << op.name << " made no call that could fail";
        }
      }
    }
    std::printf("%d fault cases\n", cases);
  }

  ScratchFolder base_;
  TapeModel start_;
};

// Every call but the removal of a file set aside, which only tidies up.
bool ChangesAFile(const CallInfo& info) { return info.call != Call::kUnlink; }

TEST_F(WriteFaultTest, EveryFailedCallOfAChangeIsUndoneOrTheChangeIsReportedDone) {
  RunAll({ENOSPC, EIO, EACCES, EFBIG, EDQUOT, EROFS}, /*sticky=*/false, ChangesAFile);
}

// A disk that stays full: every call that needs space fails from the nth on, while writes in
// place still succeed, as on a real file system.
TEST_F(WriteFaultTest, AFullDiskLeavesNoTraceOfTheChangeItRefused) {
  RunAll({ENOSPC, EDQUOT}, /*sticky=*/true, NeedsSpace);
}

// A disk that fails for good: every call that changes a file fails from the nth on, so nothing
// can be put back. A change reported failed is not there at the next open, unless the failure
// said that it may be on file after all.
TEST_F(WriteFaultTest, ADiskThatFailsForGoodNeverHidesAChangeThatCanComeBack) {
  RunAll({EIO, ENOSPC, EROFS}, /*sticky=*/true, ChangesAFile);
}

}  // namespace

// Files are written under a temporary name and then renamed into place; a failure on the way is
// told of the file the user knows (TAPES.DAT, TAPES.DATEK1.KEY), never of the temporary name.
TEST(WriteFaultNames, AFailedCreateOrRebuildNamesTheRealFile) {
  for (int error : {EROFS, ENOSPC, EIO}) {
    ScratchFolder folder;
    const std::string path = folder.File("TAPES.DAT");
    {
      FaultyFileSystem files;
      files.FailOn({[](const CallInfo& info) { return info.call == Call::kWrite; }, 1, error,
                    /*sticky=*/true});
      RecordFile file(path, TapesDecl());
      Status refused = file.Create();
      EXPECT_FALSE(refused.ok());
      EXPECT_EQ(refused.file(), path) << refused.ToString();
      EXPECT_EQ(refused.os_error(), error);
    }
    RecordFile file(path, TapesDecl());
    CreateAndOpen(file);
    SetTape(file, 80000, "10:00", "tape");
    ASSERT_TRUE(file.Add().ok());
    ASSERT_TRUE(file.Close().ok());
    ASSERT_TRUE(file.Open(Access::kExclusive).ok());
    FaultyFileSystem files;
    files.FailOn({[](const CallInfo& info) {
                    return info.call == Call::kWrite &&
                           info.path.find(".KEY.new.") != std::string::npos;
                  },
                  1, error, /*sticky=*/true});
    Status refused = file.Build();
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.file().find(".new."), std::string::npos) << refused.ToString();
    EXPECT_NE(refused.file().find(".KEY"), std::string::npos) << refused.ToString();
    files.StopFailing();
    (void)file.Close();  // the rebuild failed; the next open rebuilds again
  }
}
