// A shared folder where others can put names: a symbolic link planted under a name the store
// writes is never written through, the rebuild's files set aside are made new and a killed
// rebuild's leftovers are cleared; a folder where the journal cannot be made refuses the change
// cleanly. And the change counter says what FORMAT.md says: odd exactly while a change runs.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/store/byte_order.h"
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
  // Nothing was marked: the station goes on with changes that need no journal.
  EXPECT_TRUE(Rename(file, 3).ok());
  ASSERT_TRUE(file.Close().ok());
  RecordFile again(path_, TapesDecl());
  bool rebuilt = true;
  EXPECT_EQ(OpenAsAProgramDoes(again, &rebuilt), "");
  EXPECT_FALSE(rebuilt);
  const TapeModel tapes = TapesIn(again);
  EXPECT_EQ(tapes.at("T1005"), "tape 5");
  EXPECT_EQ(tapes.at("T1003"), "renamed 3");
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
  ASSERT_TRUE(file.Build().ok()) << LastErrorText();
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
  EXPECT_TRUE(Rename(file, 3).ok());
  ASSERT_TRUE(file.Close().ok());
  files.StopFailing();
  RecordFile again(path_, TapesDecl());
  bool rebuilt = true;
  EXPECT_EQ(OpenAsAProgramDoes(again, &rebuilt), "");
  EXPECT_FALSE(rebuilt);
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
    ASSERT_TRUE(file.Build().ok()) << LastErrorText();
    ASSERT_TRUE(file.Close().ok());
    auto [after, after_flags] = CounterAndFlags(path_);
    EXPECT_EQ(after % 2, 0u);
    EXPECT_GT(after, counter + 1);
    EXPECT_EQ(after_flags, 0u);
  }
  EXPECT_EQ(VerifyComplaint(path_), "");
}

}  // namespace
