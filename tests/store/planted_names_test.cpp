// A shared folder where others can put names: a symbolic link planted under a name the store
// writes is never written through, the rebuild's files set aside are made new and a killed
// rebuild's leftovers are cleared; a folder where the journal cannot be made refuses the change
// cleanly. Every name the store and recfile use in the folder, planted as a link, a second name,
// a pipe, a folder, another user's file or a huge empty file, is refused by name or handled,
// and nothing outside the folder changes. And the change counter says what FORMAT.md says: odd
// exactly while a change runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/store/byte_order.h"
#include "platform/store/error_code.h"
#include "tests/store/faulty_file_system.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"
#include "tools/recfile/commands.h"

namespace {

using store::Access;
using store::RecordFile;
using store::Status;
using namespace store_test;
namespace err = platform::error;
namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data header's change counter and flags, read from the disk.
std::pair<uint64_t, uint32_t> CounterAndFlags(const std::string& path) {
  const std::string bytes = Contents(path);
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  return {store::bytes::GetLe64(raw + 24), store::bytes::GetLe32(raw + 32)};
}

class PlantedNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 20; ++i) {
      SetTape(file, 80000 + i, "T" + std::to_string(1000 + i), "tape " + std::to_string(i));
      ASSERT_TRUE(file.Add().ok());
    }
    ASSERT_TRUE(file.Close().ok());
    fs::remove(folder_.File("TAPES.JNL"));
    std::ofstream(victim_) << "someone else's file";
  }

  // Renames tape i; the slot of tape 5 crosses a sector, so its change needs the journal.
  Status Rename(RecordFile& file, int i) {
    Status status = file.Get(i + 1);
    if (!status.ok()) return status;
    file.FieldAt(kTitle).SetString("renamed " + std::to_string(i));
    return file.Put();
  }

  ScratchFolder folder_;
  std::string path_ = folder_.File("TAPES.DAT");
  std::string victim_ = folder_.File("victim");
};

TEST_F(PlantedNamesTest, AJournalLinkIsNeverWrittenThroughAndTheChangeIsRefusedCleanly) {
  fs::create_symlink(victim_, folder_.File("TAPES.JNL"));
  RecordFile file(path_, TapesDecl());
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  Status refused = Rename(file, 5);
  EXPECT_EQ(refused.code(), err::kAccessDenied) << refused.ToString();
  EXPECT_EQ(refused.file(), folder_.File("TAPES.JNL"));
  EXPECT_EQ(refused.os_error(), ELOOP);
  EXPECT_EQ(Contents(victim_), "someone else's file");
  // Every change goes through the journal: the next is refused the same way, and nothing was
  // marked, so no station has to rebuild.
  EXPECT_EQ(Rename(file, 3).os_error(), ELOOP);
  ASSERT_TRUE(file.Close().ok());
  RecordFile again(path_, TapesDecl());
  bool rebuilt = true;
  EXPECT_EQ(OpenAsAProgramDoes(again, &rebuilt), "");
  EXPECT_FALSE(rebuilt);
  const TapeModel tapes = TapesIn(again);
  EXPECT_EQ(tapes.at("T1005"), "tape 5");
  EXPECT_EQ(tapes.at("T1003"), "tape 3");
}

TEST_F(PlantedNamesTest, AKeyFileLinkIsNotOpened) {
  const std::string key = folder_.File("TAPES.DATEK1.KEY");
  fs::rename(key, victim_);
  fs::create_symlink(victim_, key);
  const std::string before = Contents(victim_);
  RecordFile file(path_, TapesDecl());
  Status status = file.Open(Access::kShared);
  EXPECT_EQ(status.code(), err::kAccessDenied) << status.ToString();
  EXPECT_EQ(status.file(), key);
  EXPECT_EQ(Contents(victim_), before);
}

TEST_F(PlantedNamesTest, TheRebuildClearsLeftoversAndNeverWritesThroughAPlantedName) {
  const std::string key = folder_.File("TAPES.DATEK1.KEY");
  // A rebuild killed halfway: its process is gone.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(key + ".new." + std::to_string(gone)) << "half a key file";
  // A name planted where this process's rebuild sets its file aside.
  fs::create_symlink(victim_, key + ".new." + std::to_string(::getpid()));
  // A living process's file is not touched (it may be writing it).
  std::ofstream(key + ".new.1") << "pid 1 is alive";
  fs::remove(folder_.File("TAPES.CATEGORYK1.KEY"));

  RecordFile file(path_, TapesDecl());
  ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
  ASSERT_EQ(file.Build().code(), 0);
  ASSERT_TRUE(file.Close().ok());
  EXPECT_FALSE(fs::exists(key + ".new." + std::to_string(gone)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(key + ".new." + std::to_string(::getpid()))));
  EXPECT_TRUE(fs::exists(key + ".new.1"));
  EXPECT_EQ(Contents(victim_), "someone else's file");
  EXPECT_FALSE(fs::is_symlink(key));
  EXPECT_EQ(VerifyComplaint(path_), "");
}

// A folder the user cannot write, with files that can be written: the journal cannot be made.
TEST_F(PlantedNamesTest, AJournalThatCannotBeMadeRefusesTheChangeBeforeTheFileIsMarked) {
  FaultyFileSystem files;
  files.FailOn({[](const CallInfo& info) { return info.call == Call::kOpen && info.extends; }, 1,
                EACCES, /*sticky=*/true});
  RecordFile file(path_, TapesDecl());
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  Status refused = Rename(file, 5);
  EXPECT_EQ(refused.code(), err::kAccessDenied) << refused.ToString();
  EXPECT_EQ(refused.file(), folder_.File("TAPES.JNL"));
  EXPECT_EQ(refused.os_error(), EACCES);
  EXPECT_EQ(CounterAndFlags(path_).second, 0u) << "the file was left marked as changing";
  // Every change goes through the journal: the next is refused the same way.
  EXPECT_EQ(Rename(file, 3).os_error(), EACCES);
  ASSERT_TRUE(file.Close().ok());
  files.StopFailing();
  RecordFile again(path_, TapesDecl());
  bool rebuilt = true;
  EXPECT_EQ(OpenAsAProgramDoes(again, &rebuilt), "");
  EXPECT_FALSE(rebuilt);
}

enum class Plant { kSymbolicLink, kHardLink, kPipe, kFolder, kOtherUsersFile, kHugeSparseFile };

const char* PlantName(Plant plant) {
  switch (plant) {
    case Plant::kSymbolicLink:
      return "symbolic link";
    case Plant::kHardLink:
      return "hard link";
    case Plant::kPipe:
      return "pipe";
    case Plant::kFolder:
      return "folder";
    case Plant::kOtherUsersFile:
      return "another user's file";
    case Plant::kHugeSparseFile:
      return "huge sparse file";
  }
  return "?";
}

// What the run that meets the planted name does: a station's open and a change that crosses a
// sector (so the journal is used), a rebuild, a create in a folder without the file, or an
// import by recfile.
enum class Work { kSave, kRebuild, kCreate, kImport };

// How it ends: refused, naming the planted file, or done as if nothing were there.
enum class Ends { kRefused, kDone };

struct Outcome {
  bool done = false;
  std::string told;  // the refusal's file and words
};

class PlantedEveryNameTest : public PlantedNamesTest {
 protected:
  // The names with the pid of this process in them, as the store makes them.
  std::string Temporary(const std::string& name) {
    return folder_.File(name) + ".new." + std::to_string(::getpid());
  }

  // Puts plant under path. A file already there becomes the plant's target (moved outside for a
  // link, given a second name outside for a hard link, given to another user); else the
  // victim outside is.
  void PlantAt(Plant plant, const std::string& path) {
    const std::string outside = outside_.File(fs::path(path).filename().string());
    const bool there = fs::exists(fs::symlink_status(path));
    switch (plant) {
      case Plant::kSymbolicLink:
        if (there) fs::rename(path, outside);
        fs::create_symlink(there ? outside : outside_victim_, path);
        break;
      case Plant::kHardLink:
        if (there) {
          fs::create_hard_link(path, outside);
        } else {
          fs::create_hard_link(outside_victim_, path);
        }
        break;
      case Plant::kPipe:
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        break;
      case Plant::kFolder:
        fs::remove(path);
        fs::create_directory(path);
        std::ofstream(path + "/inside") << "a file in the planted folder";
        break;
      case Plant::kOtherUsersFile:
        if (!there) std::ofstream(path) << "another user's file";
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        break;
      case Plant::kHugeSparseFile: {
        fs::remove(path);
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0664);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
        break;
      }
    }
  }

  Outcome Run(Work work) {
    Outcome outcome;
    auto told = [&](const Status& status) {
      outcome.done = status.ok();
      if (!status.ok()) outcome.told = status.file() + ": " + status.ToString();
      return outcome;
    };
    if (work == Work::kImport) {
      std::ofstream(folder_.File("tapes.csv")) << "DATE,TIME,TITLE\n80100,X1,imported one\n"
                                               << "80101,X2,imported two\n";
      std::ostringstream out, err;
      int rc =
          recfile::Run({"import", path_, folder_.File("tapes.csv"), "--raw", "--force"}, out, err);
      outcome.done = rc == 0;
      outcome.told = err.str();
      return outcome;
    }
    if (work == Work::kCreate) {
      for (const char* name : {"TAPES.DAT", "TAPES.DATEK1.KEY", "TAPES.CATEGORYK1.KEY"}) {
        fs::remove(folder_.File(name));
      }
      RecordFile file(path_, TapesDecl());
      Status status = file.Create();
      if (status.ok()) status = file.Open(Access::kShared);
      if (status.ok()) {
        SetTape(file, 80200, "C1", "made anew");
        status = file.Add();
      }
      if (status.ok()) status = file.Close();
      return told(status);
    }
    RecordFile file(path_, TapesDecl());
    if (work == Work::kRebuild) {
      Status status = file.Open(Access::kExclusive);
      if (status.ok() || status.code() == err::kKeyFileMustBeRebuilt) status = file.Build();
      Status closed = file.Close();
      return told(status.ok() ? closed : status);
    }
    Status status = file.Open(Access::kShared);
    if (status.ok()) status = Rename(file, 5);
    if (status.ok()) status = Rename(file, 3);
    Status closed = file.Close();
    return told(status.ok() ? closed : status);
  }

  // Every file outside the folder with its size and a digest of its contents.
  std::map<std::string, std::string> Outside() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(outside_.path())) {
      const std::string bytes = Contents(entry.path().string());
      files[entry.path().string()] = std::to_string(bytes.size()) + " bytes, " +
                                     std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
  }

  ScratchFolder outside_{"outside"};
  std::string outside_victim_ = outside_.File("victim");
};

TEST_F(PlantedEveryNameTest, EachNameThatIsPlantedIsRefusedByNameOrHandled) {
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;  // in the folder
    Work work;
    Ends ends;
    std::vector<Plant> except;  // plants that end the other way
  };
  const std::vector<Case> cases = {
      // The files themselves: written in place, so a plant is refused; another user's file is
      // only a file (root may write it), and a huge empty journal is one that was never used.
      {"TAPES.DAT", Work::kSave, Ends::kRefused, {Plant::kOtherUsersFile}},
      {"TAPES.DATEK1.KEY", Work::kSave, Ends::kRefused, {Plant::kOtherUsersFile}},
      {"TAPES.JNL", Work::kSave, Ends::kRefused, {Plant::kOtherUsersFile, Plant::kHugeSparseFile}},
      // Made anew: a plant under the name is passed by.
      {"TAPES.DAT.new." + std::to_string(::getpid()), Work::kCreate, Ends::kDone, {}},
      {"TAPES.DATEK1.KEY.new." + std::to_string(::getpid()), Work::kRebuild, Ends::kDone, {}},
      {"TAPES.JNL.new." + std::to_string(::getpid()), Work::kSave, Ends::kDone, {}},
      {"TAPES.DAT.import-backup.new." + std::to_string(::getpid()), Work::kImport, Ends::kDone, {}},
      // A copy of an earlier import: whatever is there, the import stops and names it.
      {"TAPES.DAT.import-backup", Work::kImport, Ends::kRefused, {}},
      {"TAPES.DATEK1.KEY.import-backup", Work::kImport, Ends::kRefused, {}},
  };
  const Plant plants[] = {Plant::kSymbolicLink, Plant::kHardLink,       Plant::kPipe,
                          Plant::kFolder,       Plant::kOtherUsersFile, Plant::kHugeSparseFile};
  for (const Case& c : cases) {
    for (Plant plant : plants) {
      if (plant == Plant::kOtherUsersFile && !root) continue;  // only root can give files away
      SCOPED_TRACE(c.name + " as a " + PlantName(plant));
      fs::remove_all(folder_.path());
      fs::create_directory(folder_.path());
      for (const auto& entry : fs::directory_iterator(outside_.path())) fs::remove(entry.path());
      SetUp();
      std::ofstream(outside_victim_) << "someone else's file";
      const std::string path = folder_.File(c.name);
      PlantAt(plant, path);
      const auto outside_before = Outside();

      const Outcome outcome = Run(c.work);
      const bool other_way = std::find(c.except.begin(), c.except.end(), plant) != c.except.end();
      const Ends expected =
          other_way ? (c.ends == Ends::kDone ? Ends::kRefused : Ends::kDone) : c.ends;
      if (expected == Ends::kRefused) {
        EXPECT_FALSE(outcome.done);
        EXPECT_NE(outcome.told.find(path), std::string::npos) << outcome.told;
      } else {
        EXPECT_TRUE(outcome.done) << outcome.told;
        EXPECT_EQ(VerifyComplaint(path_), "");
      }
      EXPECT_EQ(Outside(), outside_before) << "a file outside the folder changed";
      // A planted folder is never emptied.
      struct stat info;
      if (plant == Plant::kFolder && ::lstat(path.c_str(), &info) == 0) {
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(Contents(path + "/inside"), "a file in the planted folder");
      }
    }
  }
}

// Every name a new file could take is planted: the create says so, with the name, instead of an
// unknown error, and leaves nothing behind.
TEST_F(PlantedEveryNameTest, ACreateWhoseTemporaryNamesAreAllTakenSaysSo) {
  FaultyFileSystem files;
  files.FailOn({[](const CallInfo& info) {
                  return info.call == Call::kOpen && info.path.find(".new.") != std::string::npos;
                },
                1, EEXIST, /*sticky=*/true});
  fs::remove(path_);
  RecordFile file(path_, TapesDecl());
  Status status = file.Create();
  EXPECT_EQ(status.code(), err::kAccessDenied) << status.ToString();
  EXPECT_EQ(status.os_error(), EEXIST);
  EXPECT_EQ(status.file().rfind(path_ + ".new.", 0), 0u) << status.file();
  EXPECT_GT(files.failed(), 1) << "no other name was tried";
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(PlantedNamesTest, TheCounterIsOddExactlyWhileAChangeRuns) {
  RecordFile file(path_, TapesDecl());
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  ASSERT_TRUE(Rename(file, 3).ok());
  auto [counter, flags] = CounterAndFlags(path_);
  EXPECT_EQ(counter % 2, 0u);
  EXPECT_EQ(flags, 0u);
  {
    RecordFile::ChangeBatch batch(file);
    ASSERT_TRUE(Rename(file, 4).ok());
    std::tie(counter, flags) = CounterAndFlags(path_);
    EXPECT_EQ(counter % 2, 1u);  // a batch's run is one change under way
    EXPECT_EQ(flags, 1u);
  }
  ASSERT_TRUE(file.Close().ok());
  // A writer that died halfway leaves the counter odd and the mark; the rebuild ends that
  // change, and the counter is even again.
  for (int died = 0; died < 2; ++died) {
    std::tie(counter, flags) = CounterAndFlags(path_);
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t raw[12];
    store::bytes::PutLe64(raw, counter + 1);
    store::bytes::PutLe32(raw + 8, 1);
    out.seekp(24);
    out.write(reinterpret_cast<const char*>(raw), sizeof raw);
    out.close();
    ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
    ASSERT_EQ(file.Build().code(), 0);
    ASSERT_TRUE(file.Close().ok());
    auto [after, after_flags] = CounterAndFlags(path_);
    EXPECT_EQ(after % 2, 0u);
    EXPECT_GT(after, counter + 1);
    EXPECT_EQ(after_flags, 0u);
  }
  EXPECT_EQ(VerifyComplaint(path_), "");
}

}  // namespace
