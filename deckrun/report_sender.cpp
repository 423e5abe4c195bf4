#include "deckrun/report_sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "deckrun/line_file.h"
#include "deckrun/run_lock.h"

namespace deckrun {
namespace {

constexpr mode_t kFileMode = 0664;  // less the umask
constexpr int kMostReopens = 16;    // another station replacing the file again and again

std::string PathIn(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder + "/" + std::string(name);
}

std::string_view NameOf(std::string_view path) {
  if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  return path;
}

constexpr const char* kNotPrinted = " The report was not printed.";
constexpr const char* kStillPrinting =
    "Another station is still printing a report. This report was not printed.";

std::string Reason(std::string_view name, std::string_view step, int os_error) {
  return std::string(name) + " could not be " + std::string(step) + ": " + std::strerror(os_error) +
         "." + kNotPrinted;
}

// Why a file that is already there (or a link in its place) cannot be written.
std::string ReasonNotWritable(std::string_view name, int os_error) {
  if (os_error == ELOOP) {
    return std::string(name) +
           " is a symbolic link, and Deckrun never writes its files through one. Remove the "
           "link and print again." +
           kNotPrinted;
  }
  return std::string(name) + " is there but may not be written: " + std::strerror(os_error) + "." +
         kNotPrinted;
}

// Writes every byte at the start of fd after emptying it, then flushes it to disk.
int WriteAll(int fd, std::string_view bytes) {
  if (ftruncate(fd, 0) != 0) return errno;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (static_cast<std::size_t>(info.st_size) != bytes.size()) return EIO;
  return 0;
}

// A new file beside path, made for this send alone: its descriptor and name, or -1 with errno.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static std::mt19937 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < kMostReopens; ++attempt) {
    temporary = folder + "." + std::string(NameOf(path)) + "." + std::to_string(getpid()) + "-" +
                std::to_string(random() % 1000000);
    int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The send lock: one station at a time, held from before the first file is written until the
// command has ended. The descriptor also writes "RWARF.ARF", which is never opened through a
// symbolic link.
class SendLock {
 public:
  explicit SendLock(std::string path) : path_(std::move(path)) {}
  ~SendLock() { Close(); }
  SendLock(const SendLock&) = delete;
  SendLock& operator=(const SendLock&) = delete;

  // "" when the lock is ours; otherwise what the user is told (kCancelled when they stopped
  // waiting for another station).
  std::string Take(const std::function<bool()>& keep_waiting, SendOutcome::Kind& kind) {
    const std::string_view name = NameOf(path_);
    kind = SendOutcome::Kind::kNotWritten;
    for (int reopens = 0; reopens < kMostReopens; ++reopens) {
      if (std::string failure = Open(); !failure.empty()) return failure;
      int error;
      while ((error = TryLock()) == EAGAIN) {
        if (!keep_waiting || !keep_waiting()) {
          kind = SendOutcome::Kind::kCancelled;
          return kStillPrinting;
        }
      }
      if (error != 0) return Reason(name, "locked for this station", error);
      // The station before may have taken away a file it had made itself: the lock counts only
      // on the file the name stands for now.
      if (StillTheFileNamed()) return std::string();
      Close();
    }
    return Reason(name, "locked for this station", EAGAIN);
  }

  // Takes away a parameter file this send made, when the send ends before writing it.
  void RemoveIfMadeHere() {
    if (created_ && fd_ >= 0) unlink(path_.c_str());
  }

  int fd() const { return fd_; }

 private:
  std::string Open() {
    const std::string_view name = NameOf(path_);
    for (int attempt = 0; attempt < kMostReopens; ++attempt) {
      created_ = false;
      fd_ = open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd_ >= 0) return std::string();
      if (errno != ENOENT) return ReasonNotWritable(name, errno);
      fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
      if (fd_ >= 0) {
        created_ = true;
        return std::string();
      }
      if (errno != EEXIST) return Reason(name, "created", errno);
      // Another station made it just now: open that one.
    }
    return Reason(name, "opened", EEXIST);
  }

  // 0 when the lock is ours, EAGAIN while another station keeps it, else errno.
  int TryLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kSendLockOffset);
    lock.l_len = 1;
    if (use_ofd_) {
      if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) return 0;
      if (errno != EINVAL) return Busy(errno) ? EAGAIN : errno;
      use_ofd_ = false;  // the file system refuses these locks: use the classic ones
    }
    lock.l_pid = 0;
    if (fcntl(fd_, F_SETLK, &lock) == 0) return 0;
    return Busy(errno) ? EAGAIN : errno;
  }

  bool StillTheFileNamed() const {
    struct stat opened {
    }, named{};
    return fstat(fd_, &opened) == 0 && lstat(path_.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  static bool Busy(int error) { return error == EAGAIN || error == EACCES; }

  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool use_ofd_ = true;
};

}  // namespace

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string_view name = NameOf(path);
  // What stands there may be replaced only when this station could write it: not a link, not a
  // read-only file. (Non-blocking, so that a named pipe in its place cannot hold the open.)
  int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe >= 0) {
    close(probe);
  } else if (errno != ENOENT) {
    return ReasonNotWritable(name, errno);
  }
  // The new content goes into a file of its own, which then takes the name in one step: a send
  // that fails on the way leaves the old file as it was.
  std::string temporary;
  int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return Reason(name, "created", errno);
  int error = WriteAll(fd, bytes);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    return Reason(name, "replaced", error);
  }
  if (error != 0) {
    unlink(temporary.c_str());
    return Reason(name, "written in full", error);
  }
  return std::string();
}

SendOutcome SendReport(const ReportSettings& settings, std::string_view destination,
                       const SendSteps& steps) {
  using Kind = SendOutcome::Kind;
  std::string refusal = ReasonNotToSend(settings, destination);
  if (!refusal.empty()) return {Kind::kRefused, refusal};

  SendLock lock(PathIn(steps.folder, kParameterFileName));
  Kind kind = Kind::kSent;
  if (std::string failure = lock.Take(steps.keep_waiting, kind); !failure.empty()) {
    return {kind, failure};
  }
  // The runtime another station started may still run after that station has gone.
  RunLock run_lock(steps.folder);
  int run_lock_error;
  while ((run_lock_error = run_lock.TryTake()) == EAGAIN) {
    if (!steps.keep_waiting || !steps.keep_waiting()) return {Kind::kCancelled, kStillPrinting};
  }
  if (run_lock_error == ELOOP || run_lock_error == EINVAL || run_lock_error == EACCES ||
      run_lock_error == EPERM || run_lock_error == EROFS) {
    return {Kind::kNotWritten, ReasonNotWritable(kRunLockFileName, run_lock_error)};
  }
  if (run_lock_error != 0) {
    return {Kind::kNotWritten, Reason(kRunLockFileName, "locked for this station", run_lock_error)};
  }
  if (steps.lock_taken) steps.lock_taken();

  if (WritesBatchFile(settings)) {
    std::string failure =
        ReplaceFile(PathIn(steps.folder, kBatchFileName), LineFileBytes(BatchLines(settings)));
    if (!failure.empty()) {
      lock.RemoveIfMadeHere();
      return {Kind::kNotWritten, failure};
    }
  }
  if (int error = WriteAll(lock.fd(), LineFileBytes(ParameterLines(settings, destination)));
      error != 0) {
    lock.RemoveIfMadeHere();
    return {Kind::kNotWritten, Reason(kParameterFileName, "written in full", error)};
  }
  if (steps.run) steps.run(CommandLine(settings), run_lock.fd());
  return {Kind::kSent, std::string()};
}

}  // namespace deckrun
