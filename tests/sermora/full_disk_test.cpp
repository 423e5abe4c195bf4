// Writes on a disk that has no room left: the stop window names the cause and the file, so that a
// volunteer knows to make room, and nothing refused is on file. One case runs on a real small
// tmpfs of the test's own, mounted in a mount namespace of a child process (skipped where the
// system does not allow that); the others put in a file system that refuses writes that need
// space, as a full disk does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/keys/keycodes.h"
#include "platform/store/data_file.h"
#include "platform/store/error_code.h"
#include "platform/store/file_system.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

constexpr int kSkipped = 77;

class FullDiskTest : public SermoraRunTest {};

// Fills the file system of the working folder until it has no room left.
bool FillTheDisk() {
  FILE* filler = std::fopen("FILLER", "wb");
  if (filler == nullptr) return false;
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  const bool full = errno == ENOSPC;
  std::fclose(filler);
  return full;
}

TEST_F(FullDiskTest, AddingATapeSaysTheDiskIsFullAndWhichFile) {
  const std::string disk = folder.File("disk");
  const std::string seen = folder.File("screen.txt");
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0 || ::chdir(disk.c_str()) != 0) {
      _exit(kSkipped);
    }
    AddCategory("Adults");
    SetChurchName("Grace Church");
    // At least 36 tapes, and as many more as fill the data file's last page of the disk, so
    // that the next tape needs space the disk no longer has.
    constexpr uintmax_t kPage = 4096;
    const uintmax_t kSlot = sermora::TapesFile().decl().record_length + store::kSlotRecordOffset;
    for (int n = 0;; ++n) {
      const uintmax_t size = n == 0 ? 0 : std::filesystem::file_size("TAPES.DAT");
      if (n >= 36 && size + kSlot > (size + kPage - 1) / kPage * kPage) break;
      AddTape({1 + n / 28, 1 + n % 28, 1994, "9:00am", "Smith", "Sunday", "Adults", "", ""});
    }
    if (!FillTheDisk()) _exit(2);
    Pause();
    Keys({key::Ins});
    Type("Watchnight");
    Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
    Type("Adults");
    Keys({key::Enter});
    Keys({key::Enter});  // the time: the form completes and the write fails
    Pause();
    Check([&] { std::ofstream(seen) << ScreenText(); });
    Keys({key::Enter, key::Esc, key::Esc});
    Run();
    // Nothing reported failed is on file.
    CloseAll();
    for (const std::string& tape : TapesInDateOrder()) {
      if (tape.find("Watchnight") != std::string::npos) _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no private tmpfs here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string screen_text = folder.Read("screen.txt");
  EXPECT_NE(screen_text.find("Program Stop"), std::string::npos) << screen_text;
  EXPECT_NE(screen_text.find("The disk is full (TAPES."), std::string::npos) << screen_text;
  EXPECT_EQ(screen_text.find("UNKNOWN DOS ERROR"), std::string::npos) << screen_text;
}

// The system's files, except that once armed every write that would make a file longer, and
// every new file, fail with the error given (a full disk: writes in place still succeed).
class FullDisk final : public store::ForwardingFileSystem {
 public:
  explicit FullDisk(int error) : error_(error) {}
  bool armed = false;

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (armed && (flags & O_CREAT) != 0) {
      struct stat info;
      if (::lstat(path.c_str(), &info) != 0) return Fail();
    }
    return next().Open(path, flags, mode);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    struct stat info;
    if (armed && next().Stat(fd, &info) == 0 && offset + static_cast<off_t>(size) > info.st_size) {
      return Fail();
    }
    return next().WriteAt(fd, data, size, offset);
  }
  int Link(const std::string& from, const std::string& to) override {
    return armed ? Fail() : next().Link(from, to);
  }

 private:
  int Fail() {
    errno = error_;
    return -1;
  }
  int error_;
};

class InjectedFullDiskTest : public SermoraRunTest {
 protected:
  ~InjectedFullDiskTest() override { store::SetFileSystem(nullptr); }
  // Once the refusal has been seen: the disk has room again by the time the program is left,
  // and the files are closed so the next start finds them as a new station would.
  void MendTheDiskAndQuit(FullDisk& disk) {
    Pause();
    Check([&] { disk.armed = false; });
    Keys({key::Esc});
    Run();
    store::SetFileSystem(nullptr);
    CloseAll();
  }
  // The tapes on file as the next start finds them (a refused change may leave keys to rebuild).
  static std::vector<std::string> TapesAtTheNextStart() {
    {
      sermora::TapesFile file;
      if (file.Open(store::Access::kShared).code() == platform::error::kKeyFileMustBeRebuilt) {
        EXPECT_TRUE(file.Open(store::Access::kExclusive).ok());
        EXPECT_TRUE(file.Build().ok());
      }
    }
    return TapesInDateOrder();
  }
};

TEST_F(InjectedFullDiskTest, TheStopWindowNamesTheCauseForEachKindOfRefusal) {
  struct Case {
    int error;
    const char* shown;
  };
  const Case cases[] = {{ENOSPC, "The disk is full (TAPES."},
                        {EDQUOT, "Disk quota used up (TAPES."},
                        {EFBIG, "File too big (TAPES."},
                        {EIO, "The disk failed (TAPES."}};
  AddCategory("Adults");
  SetChurchName("Grace Church");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Adults", "", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FullDisk disk(c.error);
    store::SetFileSystem(&disk);
    std::string seen;
    Pause();
    Check([&] { disk.armed = true; });
    Keys({key::Ins});
    Type("Watchnight");
    Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
    Type("Adults");
    Keys({key::Enter, key::Enter});
    Pause();
    Check([&] { seen = ScreenText(); });
    Keys({key::Enter, key::Esc});
    MendTheDiskAndQuit(disk);
    EXPECT_NE(seen.find("Program Stop"), std::string::npos) << seen;
    EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
    EXPECT_EQ(seen.find("UNKNOWN DOS ERROR"), std::string::npos) << seen;
    EXPECT_EQ(TapesAtTheNextStart(), std::vector<std::string>{"Smith/New Year/Adults"});
  }
}

// A rename on a full disk: the cascade's record of what it is about to do cannot be written, so
// the category is not renamed and no tape changes; the volunteer is told why.
TEST_F(InjectedFullDiskTest, ARenameThatCannotRecordItsCascadeChangesNothing) {
  AddCategory("Youth");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Youth", "", ""});
  FullDisk disk(ENOSPC);
  store::SetFileSystem(&disk);
  std::string seen;
  Pause();
  Keys({key::Alt('T')});  // the category table
  Pause();
  Check([&] { disk.armed = true; });
  Keys({key::Enter});  // change "Youth"
  for (int i = 0; i < 20; ++i) Keys({key::Del});
  Type("Young Adults");
  Keys({key::Enter});
  Pause();
  Check([&] { seen = ScreenText(); });
  Keys({key::Enter, key::Esc, key::Esc});
  MendTheDiskAndQuit(disk);
  EXPECT_NE(seen.find("The disk is full (CATEGORY.DAT)"), std::string::npos) << seen;
  EXPECT_EQ(Categories(), std::vector<std::string>{"Youth"});
  EXPECT_EQ(TapesAtTheNextStart(), std::vector<std::string>{"Smith/New Year/Youth"});
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_EQ(entry.path().string().find("CASCADE"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace sermora_test
