// A backup on read-only media, or files the user may only read: info, verify and export work,
// and the commands that would write say why they cannot.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <functional>

#include "tests/recfile/tool_fixture.h"

namespace {

using namespace recfile_test;

constexpr int kCannotArrange = 77;  // the child could not make the files read-only

// Runs body in a child process and returns its exit status.
int InChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ReadOnlyTest : public TapeFileTest {
 protected:
  void SetUp() override {
    TapeFileTest::SetUp();
    ImportTapes(50);
  }
  // The reading commands, run where the files cannot be written: 0 when each did its job, else
  // the number of the first that did not (its error on stderr).
  int ReadingCommandsWork() {
    const Outcome info = Recfile({"info", data_});
    if (info.status != 0 || info.out.find("records 50") == std::string::npos) {
      std::fprintf(stderr, "info: %s%s", info.out.c_str(), info.err.c_str());
      return 1;
    }
    const Outcome verify = Recfile({"verify", data_});
    if (verify.status != 0) {
      std::fprintf(stderr, "verify: %s", verify.err.c_str());
      return 2;
    }
    const Outcome exported = Recfile({"export", data_, "--key", "DATEK1", "--raw"});
    if (exported.status != 0 || exported.out.find("80050,,,tape 50,,,") == std::string::npos) {
      std::fprintf(stderr, "export: %s", exported.err.c_str());
      return 3;
    }
    if (Recfile({"decl", data_}).status != 0) return 4;
    // Writing is refused with the cause, and nothing is changed.
    const Outcome import = Recfile({"import", data_, File("tapes.csv"), "--raw", "--force"});
    if (import.status == 0 || import.err.find("ACCESS DENIED") == std::string::npos) {
      std::fprintf(stderr, "import: %s%s", import.out.c_str(), import.err.c_str());
      return 5;
    }
    const Outcome rebuild = Recfile({"rebuild", data_});
    if (rebuild.status == 0 || rebuild.err.find("ACCESS DENIED") == std::string::npos) {
      std::fprintf(stderr, "rebuild: %s%s", rebuild.out.c_str(), rebuild.err.c_str());
      return 6;
    }
    return 0;
  }
};

TEST_F(ReadOnlyTest, FilesWithoutWritePermission) {
  for (const char* name : {"TAPES.DAT", "TAPES.DATEK1.KEY", "TAPES.CATEGORYK1.KEY"}) {
    ASSERT_EQ(::chmod(File(name).c_str(), 0444), 0);
  }
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  const int result = InChild([&] {
    // Root may write whatever the permissions say: the check runs as a user who may not.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kCannotArrange;
    return ReadingCommandsWork();
  });
  ASSERT_NE(result, kCannotArrange) << "could not run as a user without write permission";
  EXPECT_EQ(result, 0);
}

TEST_F(ReadOnlyTest, ReadOnlyFileSystem) {
  const int result = InChild([&] {
    // The folder is mounted again read-only, seen by this child only.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      return kCannotArrange;
    }
    if (::access(data_.c_str(), W_OK) == 0 || errno != EROFS) return kCannotArrange;
    return ReadingCommandsWork();
  });
  if (result == kCannotArrange) GTEST_SKIP() << "this system does not let a test mount a folder";
  EXPECT_EQ(result, 0);
}

}  // namespace
