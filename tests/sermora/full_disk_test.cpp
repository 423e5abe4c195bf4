// A tape added on a disk that has no room left: the stop window names the cause and the file, so
// that a volunteer knows to make room. The disk is a small tmpfs of the test's own, mounted in a
// mount namespace of a child process, so nothing outside the test sees it; where the system does
// not allow that (not root, no namespaces) the test is skipped.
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

#include "platform/input/keycodes.h"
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
    constexpr uintmax_t kPage = 4096, kSlot = 97;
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
    Check([&] {
      std::ofstream out(seen);
      for (int row = 1; row <= 25; ++row) out << screen::Current().RowText(row) << "\n";
    });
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

}  // namespace
}  // namespace sermora_test
