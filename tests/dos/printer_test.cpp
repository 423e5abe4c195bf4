// Print jobs reach their destination byte for byte, and every failure is reported as one.
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/environment.h"
#include "tests/support/scratch_folder.h"

namespace {

using test_support::ReadWholeFile;
using test_support::ScratchFolder;

// Sends jobs to files, pipes, a fake lp and PDF files, and compares what arrives and what is
// reported. The destination comes from PRN in the test environment. DeliverPrintJob sends one
// string at once, PrintJob collects bytes until Release, and PrintRun sends several copies and
// returns the delivered count from Finish. On failure, Release and PrintRun consult an error
// handler that outlives a test, so the fixture clears it. The helper here builds a 256-byte job
// with each byte value once, so that changed nulls, line ends or high bytes show up.
std::string EveryByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    // With PRN unset a job goes to the queue, which is the starting point for tests that set
    // nothing.
    environment_.Unset("PRN");
    // A queue folder of our own first on the search path, so the real lp is never reached.
    environment_.Set("PATH", scratch_.Subfolder("bin") + ":/usr/bin:/bin");
  }
  // Handlers installed by the tests capture locals by reference, so one left in place would be
  // called after its variables are gone.
  void TearDown() override { dos::SetPrinterErrorHandler(nullptr); }
  // A fake print queue that keeps what it is given, with its arguments, and ends with `status`.
  void InstallQueue(int status, const std::string& complaint = "") {
    // The arguments are recorded before standard input is drained, and the exit comes last, so a
    // failing status arrives after the whole job was read. The complaint goes to standard error
    // between single quotes and must therefore contain no apostrophe.
    scratch_.Script("bin/lp", "echo \"$@\" > " + scratch_.File("lp-arguments") + "\ncat > " +
                                  scratch_.File("queued") + "\n" +
                                  (complaint.empty() ? "" : "echo '" + complaint + "' >&2\n") +
                                  "exit " + std::to_string(status));
  }
  ScratchFolder scratch_{"dos-test"};
  dos::TestEnvironment environment_;
};

TEST_F(Printer, DestinationFromPrn) {
  struct Case {
    const char* prn;  // nullptr: unset
    dos::PrinterDestination::Kind kind;
    const char* target;
  };
  // An empty PRN counts as unset. A leading bar marks a command and is dropped from the target;
  // other names here are taken as paths unchanged.
  const Case cases[] = {
      {nullptr, dos::PrinterDestination::Kind::Queue, ""},
      {"", dos::PrinterDestination::Kind::Queue, ""},
      {"/dev/usb/lp0", dos::PrinterDestination::Kind::Path, "/dev/usb/lp0"},
      {"labels.prn", dos::PrinterDestination::Kind::Path, "labels.prn"},
      {"|nc printer 9100", dos::PrinterDestination::Kind::Command, "nc printer 9100"},
  };
  for (const Case& c : cases) {
    if (c.prn) {
      environment_.Set("PRN", c.prn);
    } else {
      environment_.Unset("PRN");
    }
    dos::PrinterDestination destination = dos::ChoosePrinterDestination(environment_);
    EXPECT_EQ(destination.kind, c.kind) << (c.prn ? c.prn : "(unset)");
    EXPECT_EQ(destination.target, c.target) << (c.prn ? c.prn : "(unset)");
  }
}

TEST_F(Printer, PdfDestinationsFromPrn) {
  using Kind = dos::PrinterDestination::Kind;
  using Pages = pdf::PageLayout;
  struct Case {
    const char* prn;
    Kind kind;
    const char* target;
    Pages pages;
    // Empty when nothing is wrong with PRN; otherwise the text explains it while kind and target
    // are still filled in.
    const char* problem;
  };
  // A prefix takes effect only with its colon: "lp" and "pdf+a4" stay paths but carry a hint,
  // while "pdfs:x", "lpt1" and "/srv/lp:1" are ordinary paths without one. Sheet names ignore the
  // case of the first letter, as "Letter" and "letter" show. For "lp+legal:x" the queue x is still
  // recognised, the pages fall back to Strip and the problem names the unknown sheet.
  const Case cases[] = {
      {"pdf:labels.pdf", Kind::PdfFile, "labels.pdf", Pages::Strip, ""},
      {"pdf+a4:/srv/labels.pdf", Kind::PdfFile, "/srv/labels.pdf", Pages::A4, ""},
      {"pdf+Letter:l.pdf", Kind::PdfFile, "l.pdf", Pages::Letter, ""},
      {"lp:", Kind::PdfQueue, "", Pages::Strip, ""},
      {"lp:Office_Laser", Kind::PdfQueue, "Office_Laser", Pages::Strip, ""},
      {"lp+letter:", Kind::PdfQueue, "", Pages::Letter, ""},
      {"pdf:", Kind::PdfFile, "", Pages::Strip, "No file after pdf: in PRN"},
      {"lp+legal:x", Kind::PdfQueue, "x", Pages::Strip,
       "PRN lp+legal:x: no sheet called legal (letter or a4)"},
      {"|", Kind::Command, "", Pages::Strip, "No printer command after | in PRN"},
      {"lp", Kind::Path, "lp", Pages::Strip,
       "PRN lp needs a colon: lp: for the default queue, lp:QUEUE for another"},
      {"pdf+a4", Kind::Path, "pdf+a4", Pages::Strip,
       "PRN pdf+a4 needs a colon: pdf:FILE for a PDF file"},
      {"pdfs:x", Kind::Path, "pdfs:x", Pages::Strip, ""},
      {"lpt1", Kind::Path, "lpt1", Pages::Strip, ""},
      {"/srv/lp:1", Kind::Path, "/srv/lp:1", Pages::Strip, ""},
  };
  for (const Case& c : cases) {
    environment_.Set("PRN", c.prn);
    dos::PrinterDestination destination = dos::ChoosePrinterDestination(environment_);
    EXPECT_EQ(destination.kind, c.kind) << c.prn;
    EXPECT_EQ(destination.target, c.target) << c.prn;
    EXPECT_EQ(destination.pages, c.pages) << c.prn;
    EXPECT_EQ(destination.problem, c.problem) << c.prn;
  }
}

TEST_F(Printer, EveryByteValueReachesAFileUnchangedAndJobsAppendInOrder) {
  std::string path = scratch_.File("printer.out");
  environment_.Set("PRN", path);
  const std::string job = EveryByteValue();
  for (int copy = 0; copy < 2; ++copy) {
    dos::PrintJob print(environment_);
    print.Write(job);
    // The form feed goes through the single-character Write and must follow the string, making 257
    // bytes per job and 514 in the file after both copies.
    print.Write('\x0C');
    dos::PrintOutcome outcome = print.Release();
    EXPECT_TRUE(outcome.delivered) << outcome.message;
    // After delivery the buffer is empty, so nothing of this job remains for a later Release to
    // send again.
    EXPECT_TRUE(print.Bytes().empty());
  }
  EXPECT_EQ(ReadWholeFile(path), job + '\x0C' + job + '\x0C');
}

TEST_F(Printer, EveryByteValueReachesAPipeCommandUnchanged) {
  std::string path = scratch_.File("piped.out");
  // The quotes keep the shell from splitting a scratch path that has spaces in it. The file is
  // read straight after delivery, so delivery has to wait until cat has ended.
  environment_.Set("PRN", "|cat > '" + path + "'");
  dos::PrintOutcome outcome = dos::DeliverPrintJob(EveryByteValue(), environment_);
  EXPECT_TRUE(outcome.delivered) << outcome.message;
  EXPECT_EQ(ReadWholeFile(path), EveryByteValue());
}

TEST_F(Printer, TheQueueGetsRawBytesAndItsStatusIsChecked) {
  InstallQueue(0);
  dos::PrintOutcome outcome = dos::DeliverPrintJob(EveryByteValue(), environment_);
  EXPECT_TRUE(outcome.delivered) << outcome.message;
  EXPECT_EQ(ReadWholeFile(scratch_.File("queued")), EveryByteValue());
  // The raw option tells lp to pass the bytes on without converting them; the newline comes from
  // the script's echo.
  EXPECT_EQ(ReadWholeFile(scratch_.File("lp-arguments")), "-o raw\n");

  InstallQueue(1, "lp: The printer or class does not exist.");
  outcome = dos::DeliverPrintJob("label", environment_);
  EXPECT_FALSE(outcome.delivered);
  // The message has to carry both the exit status and what lp wrote to standard error, since the
  // status alone does not tell the user the cause.
  EXPECT_NE(outcome.message.find("exit status 1"), std::string::npos) << outcome.message;
  EXPECT_NE(outcome.message.find("does not exist"), std::string::npos) << outcome.message;
}

TEST_F(Printer, FailuresAreNeverReportedAsSuccess) {
  struct Case {
    std::string prn;  // "" leaves PRN unset and the queue missing
    const char* why;
  };
  const Case cases[] = {
      {"", "no queue and no PRN"},
      {scratch_.File("missing-folder/printer.out"), "a path that cannot be opened"},
      {scratch_.path(), "a folder instead of a device"},
      {"|exit 3", "a command that fails without reading"},
      {"|cat > /dev/null; exit 2", "a command that reads everything and then fails"},
      {"|   ", "no command after the bar"},
      {"|/nonexistent/printer-driver", "a command that does not exist"},
      {"/dev/full", "a device that refuses the bytes"},
  };
  for (const Case& c : cases) {
    if (c.prn.empty()) {
      environment_.Unset("PRN");
    } else {
      environment_.Set("PRN", c.prn);
    }
    // One MiB is more than a pipe holds by default, so a command that ends without reading cannot
    // have the job quietly absorbed by the pipe's buffer.
    dos::PrintOutcome outcome = dos::DeliverPrintJob(std::string(1 << 20, 'x'), environment_);
    EXPECT_FALSE(outcome.delivered) << c.why;
    EXPECT_FALSE(outcome.message.empty()) << c.why;
  }
}

TEST_F(Printer, AStalledCommandIsStoppedAndReported) {
  struct Case {
    const char* command;
    size_t bytes;
    const char* why;
  };
  // The stalls come at different points. In the first case the pipe fills up and writing stops; in
  // the second all bytes are taken but the command does not end; in the third the shell waits for
  // its background child. Each would last 30 seconds against a limit of 100 ms.
  const Case cases[] = {
      {"|sleep 30", 1 << 20, "never reads"},
      {"|cat > /dev/null; sleep 30", 1 << 20, "reads everything and never ends"},
      {"|sleep 30 & cat > /dev/null; wait", 100, "leaves a process behind that never ends"},
  };
  for (const Case& c : cases) {
    environment_.Set("PRN", c.command);
    dos::PrintOutcome outcome =
        dos::DeliverPrintJob(std::string(c.bytes, 'x'), environment_, /*stall_ms=*/100);
    EXPECT_FALSE(outcome.delivered) << c.why;
    EXPECT_NE(outcome.message.find("in time"), std::string::npos) << outcome.message;
  }
}

TEST_F(Printer, ADeviceThatStopsTakingBytesIsReported) {
  std::string device = scratch_.File("stalled-device");
  // A named pipe stands in for the device, as it can have nobody at the other end or a reader that
  // takes nothing.
  ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
  environment_.Set("PRN", device);
  EXPECT_FALSE(dos::DeliverPrintJob("label", environment_, 100).delivered)
      << "nobody at the other end";
  // Without O_NONBLOCK this open would itself wait for a writer, and the test would hang here.
  int reader = open(device.c_str(), O_RDONLY | O_NONBLOCK);  // there, but never reads
  ASSERT_GE(reader, 0);
  // The pipe takes what fits in its buffer and then no more, so the 1 MiB job starts well and
  // stalls partway.
  dos::PrintOutcome outcome = dos::DeliverPrintJob(std::string(1 << 20, 'x'), environment_, 100);
  close(reader);
  EXPECT_FALSE(outcome.delivered);
  EXPECT_NE(outcome.message.find("not taking the job"), std::string::npos) << outcome.message;
}

TEST_F(Printer, ReleaseAsksTheErrorHandlerAndRetriesTheWholeJob) {
  // A queue that refuses the first job and takes the second.
  scratch_.Script("bin/lp", "if [ ! -e " + scratch_.File("refused") + " ]; then touch " +
                                scratch_.File("refused") + "; cat > /dev/null; exit 1; fi\ncat > " +
                                scratch_.File("queued"));
  std::vector<std::string> asked;
  dos::SetPrinterErrorHandler([&asked](const std::string& message) {
    asked.push_back(message);
    return dos::PrinterErrorChoice::Retry;
  });
  dos::PrintJob print(environment_);
  print.Write(EveryByteValue());
  // The first lp reads all 256 bytes and exits with 1, the handler answers Retry, and the second
  // lp gets the job again from its first byte. The buffer must therefore be kept until a delivery
  // succeeds.
  dos::PrintOutcome outcome = print.Release();
  EXPECT_TRUE(outcome.delivered) << outcome.message;
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(ReadWholeFile(scratch_.File("queued")), EveryByteValue());
}

TEST_F(Printer, IgnoreAndFailGiveUpAndSayNotDelivered) {
  for (dos::PrinterErrorChoice choice :
       {dos::PrinterErrorChoice::Ignore, dos::PrinterErrorChoice::Fail}) {
    InstallQueue(1);
    int asked = 0;
    dos::SetPrinterErrorHandler([&asked, choice](const std::string&) {
      ++asked;
      return choice;
    });
    dos::PrintJob print(environment_);
    print.Write("label");
    // Ignore ends the attempts but does not turn the failure into a delivery, so callers can rely
    // on the flag whatever the answer was.
    EXPECT_FALSE(print.Release().delivered);
    EXPECT_EQ(asked, 1);
  }
  // The last handler refers to a counter of the finished loop body, so it must go before another
  // job fails.
  dos::SetPrinterErrorHandler(nullptr);
  dos::PrintJob print(environment_);
  print.Write("label");
  EXPECT_FALSE(print.Release().delivered) << "without a handler a failure fails";
}

// The file-size limit stands in for a disk that fills up: a write past it is cut short, the next
// one fails, as on a full disk.
class FileSizeLimit {
 public:
  // The current limits have to be read first, because Set builds on them and the destructor puts
  // them back. The limit applies to the whole process, not just to the printer file.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
    Set(bytes);
  }
  // The limit is restored before the signal handler, so SIGXFSZ stays ignored for as long as the
  // small limit is in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }
  void Set(rlim_t bytes) {
    rlimit limit = saved_;
    // Just the soft limit is changed, and it is capped at the hard one because setrlimit refuses a
    // larger value. With the hard limit untouched, Lift can raise the soft one again without
    // privileges.
    limit.rlim_cur = std::min(bytes, saved_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = SIG_DFL;
};

TEST_F(Printer, AJobCutShortInAFileIsTakenOutSoARetryStartsWhereItStarted) {
  struct Case {
    dos::PrinterErrorChoice choice;
    int delivered;  // of 3 jobs of 241 bytes; the disk fills 100 bytes into the second
  };
  const Case cases[] = {{dos::PrinterErrorChoice::Retry, 3},
                        {dos::PrinterErrorChoice::Fail, 1},
                        {dos::PrinterErrorChoice::Abort, 1}};
  for (const Case& c : cases) {
    const std::string path = scratch_.File("printer.out");
    // Jobs append to the file, so what the previous case left would spoil both the 341-byte limit
    // and the comparison.
    unlink(path.c_str());
    environment_.Set("PRN", path);
    std::string job;
    for (int i = 0; i < 241; ++i) job.push_back(static_cast<char>('A' + i % 26));
    std::vector<std::string> asked;
    // The first job fills bytes 0 to 240; the second gets 100 bytes in and is refused at 341. The
    // file must then be cut back to 241 bytes, or a retry would print after a fragment.
    FileSizeLimit disk(241 + 100);
    dos::SetPrinterErrorHandler([&](const std::string& message) {
      asked.push_back(message);
      EXPECT_EQ(ReadWholeFile(path), job) << "the cut-short job is gone before anybody is asked";
      if (c.choice == dos::PrinterErrorChoice::Retry) disk.Lift();  // room again
      return c.choice;
    });
    dos::PrintRun print(environment_);
    // Retry lifts the limit and all three jobs arrive, 723 bytes in total. Fail gives up on the
    // second job but the run goes on to the third, which hits the same limit. Abort sets Stopped,
    // so the third is not sent.
    for (int copy = 1; copy <= 3 && !print.Stopped(); ++copy) print.Send(job);
    EXPECT_EQ(print.Finish(), c.delivered);
    disk.Lift();
    std::string expected;
    for (int copy = 0; copy < c.delivered; ++copy) expected += job;
    EXPECT_EQ(ReadWholeFile(path), expected) << "whole jobs only";
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("File too large"), std::string::npos) << asked[0];
    // Fail is asked about twice, for the second and the third job. Retry succeeds once there is
    // room, and Abort ends the run, so each of those is asked about once.
    EXPECT_EQ(asked.size(), c.choice == dos::PrinterErrorChoice::Fail ? 2u : 1u);
  }
}

TEST_F(Printer, AnEmptyJobStartsNothing) {
  // An lp started by mistake would fail and leave its arguments file, so both checks below would
  // notice it.
  InstallQueue(1);
  EXPECT_TRUE(dos::DeliverPrintJob("", environment_).delivered);
  EXPECT_FALSE(scratch_.Exists("lp-arguments"));
}

TEST_F(Printer, AnUnreleasedJobPrintsNothing) {
  std::string path = scratch_.File("printer.out");
  environment_.Set("PRN", path);
  {
    dos::PrintJob print(environment_);
    // The job goes out of scope without Release. The missing file shows that the destination is
    // not even created while bytes are being collected.
    print.Write("half a label");
  }
  EXPECT_FALSE(test_support::FileExists(path));
}

// PRN=pdf:FILE names the user's own file: it is written as a standard tool writes its output.
TEST_F(Printer, APdfFileIsWrittenAsTheUserNamedIt) {
  const std::string job = "\x1b@A label\r\n";
  struct Case {
    const char* what;
    // Sets up the destination inside the given folder and returns the name to put in PRN. The
    // lambdas capture nothing, as a plain function pointer requires, so the folder is passed in.
    std::string (*plant)(const ScratchFolder& scratch);
    const char* says;  // nullptr: delivered
  };
  const Case cases[] = {
      {"an existing file keeps its mode",
       [](const ScratchFolder& scratch) {
         scratch.Write("labels.pdf", "yesterday");
         chmod(scratch.File("labels.pdf").c_str(), 0640);
         return scratch.File("labels.pdf");
       },
       nullptr},
      {"a link is followed and stays a link",
       [](const ScratchFolder& scratch) {
         scratch.Write("labels.pdf", "yesterday");
         chmod(scratch.File("labels.pdf").c_str(), 0640);
         // The relative target is resolved from the link's own folder, so it means the labels.pdf
         // written just above.
         symlink("labels.pdf", scratch.File("link.pdf").c_str());
         return scratch.File("link.pdf");
       },
       nullptr},
      {"a pipe nobody reads is not waited for",
       [](const ScratchFolder& scratch) {
         // Opening a pipe for writing without waiting fails at once when nobody reads it, and the
         // expected text is the system's wording for that error.
         mkfifo(scratch.File("pipe").c_str(), 0600);
         return scratch.File("pipe");
       },
       "No such device or address"},
      {"a device that takes nothing",
       [](const ScratchFolder& scratch) {
         // Creating a device node needs root, so other users get the system's /dev/full, where
         // writes fail for lack of space.
         if (geteuid() != 0) return std::string("/dev/full");
         // Our own, so that a delivery replacing the name cannot touch the machine's.
         mknod(scratch.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7));
         return scratch.File("full");
       },
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps labels.pdf and the directory listing below free of what
    // earlier cases made.
    ScratchFolder scratch{"dos-pdf"};
    const std::string path = c.plant(scratch);
    struct stat before {};
    // lstat looks at the name itself; stat would follow the link and could not tell whether the
    // link had been replaced by a file.
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    environment_.Set("PRN", "pdf:" + path);
    dos::PrintOutcome outcome = dos::DeliverPrintJob(job, environment_, /*stall_ms=*/100);
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    // Compares the file type bits alone. Renaming a new file over the name would turn a link, pipe
    // or device into a regular file and show up here.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "what the name is stays";
    if (c.says != nullptr) {
      EXPECT_FALSE(outcome.delivered);
      EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
      continue;
    }
    EXPECT_TRUE(outcome.delivered) << outcome.message;
    // In the link case this reads the target, so it also proves that the PDF went through the link
    // and replaced the old text.
    EXPECT_EQ(ReadWholeFile(scratch.File("labels.pdf")).rfind("%PDF-", 0), 0u);
    struct stat file {};
    ASSERT_EQ(stat(scratch.File("labels.pdf").c_str(), &file), 0);
    // The planted mode 0640 must survive the rewrite; the mask covers the permission bits and the
    // set-id and sticky bits.
    EXPECT_EQ(file.st_mode & 07777, 0640u);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary is left";
    }
  }
}

}  // namespace
