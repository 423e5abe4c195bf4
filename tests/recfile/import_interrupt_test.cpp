// An import is one unit: the program stopped by a signal puts the file back before it ends,
// and one killed at any moment leaves the next open (the store as the programs open it, or
// recfile) to undo or finish it with a message; the file then holds all of the rows or none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/store/bulk_append.h"
#include "platform/store/record_file.h"
#include "tests/recfile/tool_fixture.h"

namespace {

using namespace recfile_test;

// The tape file of TapeFileTest holding five tapes, and the program run as a shell runs it.
class ImportInterruptTest : public TapeFileTest {
 protected:
  void SetUp() override {
    TapeFileTest::SetUp();
    if (HasFatalFailure()) return;
    ImportTapes(5);
  }
  // recfile import of csv into the tape file, as its own process; its errors go to err.txt.
  pid_t StartImport(const std::string& csv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::open(File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(RECFILE_PROGRAM, RECFILE_PROGRAM, "import", data_.c_str(), csv.c_str(), "--raw",
              "--force", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  // An import reading its rows from a pipe, stopped in the middle: more than a window of rows
  // is written (the first window is read and appended, the journal is there), and the import
  // then waits for the rest. out is the pipe's writing end, for the caller to close.
  pid_t ImportWaitingForMoreRows(int& out) {
    const std::string fifo = File("rows.fifo");
    std::filesystem::remove(fifo);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = StartImport(fifo);
    EXPECT_GT(pid, 0);
    out = ::open(fifo.c_str(), O_WRONLY);
    EXPECT_GE(out, 0);
    const std::string rows = "DATE,TITLE\n" + Rows(1, 60000);
    EXPECT_EQ(::write(out, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    EXPECT_TRUE(WaitForJournal(pid));
    return pid;
  }
  // CSV rows of tapes numbered from first, count of them (no header).
  static std::string Rows(int first, int count) {
    std::string rows;
    for (int i = first; i < first + count; ++i) {
      rows += std::to_string(80000 + i % 20000) + ",imported tape " + std::to_string(i) + "\n";
    }
    return rows;
  }
  // Every store file but the texts, byte for byte.
  std::map<std::string, std::string> StoreFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".csv") || name.ends_with(".decl") || name.ends_with(".txt") ||
          name == "rows.fifo") {
        continue;
      }
      files[name] = Read(name);
    }
    return files;
  }
  bool ImportJournalExists() const {
    return std::filesystem::exists(store::ImportJournalPath(data_));
  }
  // Waits (bounded) until the import has begun writing: its journal is there.
  bool WaitForJournal(pid_t pid) {
    for (int i = 0; i < 30000; ++i) {
      if (ImportJournalExists()) return true;
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The record count recfile verify finds, after checking that the keys agree; -1 when not.
  int64_t VerifiedCount() {
    Outcome verified = Recfile({"verify", data_});
    EXPECT_EQ(verified.status, 0) << verified.err;
    const size_t colon = verified.out.find(": ");
    if (verified.status != 0 || colon == std::string::npos) return -1;
    return std::stoll(verified.out.substr(colon + 2));
  }
};

// Each signal that asks the program to stop, sent while the import waits for more rows (the
// CSV comes through a pipe): the program puts every file back as it was and ends by that
// signal, leaving no journal and nothing for the next command to do.
TEST_F(ImportInterruptTest, EveryStopSignalPutsTheFileBackBeforeTheProgramEnds) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const auto before = StoreFiles();
    int out = -1;
    const pid_t pid = ImportWaitingForMoreRows(out);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_NE(Read("err.txt").find("stopped by a signal; nothing imported"), std::string::npos)
        << Read("err.txt");
    EXPECT_FALSE(ImportJournalExists());
    EXPECT_EQ(StoreFiles(), before) << "the stopped import left the files changed";
    EXPECT_EQ(VerifiedCount(), 5);
  }
}

// SIGKILL at seeded random moments of imports of 20 000 rows: whatever the moment, the next
// open, by the store as the programs open a file (shared) or by recfile, settles the import
// with a message, and the file holds the rows of every import that was kept, whole, and none of
// the others; its keys agree with it and it takes further imports.
TEST_F(ImportInterruptTest, AKilledImportIsUndoneOrFinishedWholeByTheNextOpen) {
  constexpr int kRows = 20000;
  Write("rows.csv", "DATE,TITLE\n" + Rows(1, kRows));
  std::mt19937 random(20270104);
  // Up to a little more than one whole import takes here, so that some kills find it done.
  std::uniform_int_distribution<int> delay_us(0, 400000);
  int64_t records = 5;
  int undone = 0, finished = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t pid = StartImport(File("rows.csv"));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    const bool left = ImportJournalExists();
    std::string message;
    if (round % 2 == 0) {
      // The store, as a program opens its file.
      store::Result<store::FileReport> report = store::InspectFile(data_);
      ASSERT_TRUE(report.ok()) << report.status.ToString();
      store::RecordFile file(data_, report.value.decl);
      store::Status opened = file.Open(store::Access::kShared);
      ASSERT_TRUE(opened.ok()) << opened.ToString();
      message = file.SettledImport();
      ASSERT_TRUE(file.Close().ok());
    } else {
      // recfile, with a command that writes.
      Outcome listed = Recfile({"export", data_});
      Outcome rebuilt = Recfile({"rebuild", data_});
      ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
      message = listed.err + rebuilt.err;
    }
    EXPECT_FALSE(ImportJournalExists());
    EXPECT_EQ(left, !message.empty()) << message;
    const int64_t now = VerifiedCount();
    if (message.find("it was undone") != std::string::npos) ++undone;
    if (message.find("it was finished") != std::string::npos) ++finished;
    EXPECT_TRUE(now == records || now == records + kRows) << now << " records after " << records;
    if (left) {
      EXPECT_EQ(message.find("was finished") != std::string::npos, now == records + kRows)
          << message;
    }
    records = now;
  }
  std::printf("killed imports: %d undone, %d finished by the next open\n", undone, finished);
}

// A kill while the import has written rows and waits for more (they come through a pipe): the
// next open, as a program opens the file, undoes it and says so; then recfile has nothing to do.
TEST_F(ImportInterruptTest, AnImportKilledWhileWritingIsUndoneByTheNextOpen) {
  const auto before = StoreFiles();
  int out = -1;
  const pid_t pid = ImportWaitingForMoreRows(out);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  ::close(out);
  ASSERT_TRUE(ImportJournalExists());
  {
    store::Result<store::FileReport> report = store::InspectFile(data_);
    ASSERT_TRUE(report.ok()) << report.status.ToString();
    store::RecordFile file(data_, report.value.decl);
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    EXPECT_NE(file.SettledImport().find("was stopped before it ended; it was undone, and the file "
                                        "holds the 5 records it held before"),
              std::string::npos)
        << file.SettledImport();
    ASSERT_TRUE(file.Close().ok());
  }
  EXPECT_FALSE(ImportJournalExists());
  EXPECT_EQ(StoreFiles(), before);
  Outcome exported = Recfile({"export", data_});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(VerifiedCount(), 5);
}

}  // namespace
