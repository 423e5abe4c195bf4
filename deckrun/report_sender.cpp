#include "deckrun/report_sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "deckrun/line_file.h"

namespace deckrun {
namespace {

constexpr mode_t kFileMode = 0664;  // less the umask

std::string PathIn(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder + "/" + std::string(name);
}

std::string Reason(std::string_view name, std::string_view step, int os_error) {
  return std::string(name) + " could not be " + std::string(step) + ": " + std::strerror(os_error) +
         ". The report was not printed.";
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

// The send lock: one station at a time, held from before the first file is written until the
// command has ended. The descriptor also writes "RWARF.ARF".
class SendLock {
 public:
  ~SendLock() {
    if (fd_ >= 0) close(fd_);
  }

  // 0 when the file is open (the lock not yet taken), else errno.
  int Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    return fd_ >= 0 ? 0 : errno;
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

  int fd() const { return fd_; }

 private:
  static bool Busy(int error) { return error == EAGAIN || error == EACCES; }

  int fd_ = -1;
  bool use_ofd_ = true;
};

}  // namespace

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string_view name = path;
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd < 0) return Reason(name, "created", errno);
  int error = WriteAll(fd, bytes);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error == 0 ? std::string() : Reason(name, "written in full", error);
}

SendOutcome SendReport(const ReportSettings& settings, std::string_view destination,
                       const SendSteps& steps) {
  using Kind = SendOutcome::Kind;
  std::string refusal = ReasonNotToSend(settings, destination);
  if (!refusal.empty()) return {Kind::kRefused, refusal};

  const std::string parameter_path = PathIn(steps.folder, kParameterFileName);
  SendLock lock;
  if (int error = lock.Open(parameter_path); error != 0) {
    return {Kind::kNotWritten, Reason(kParameterFileName, "created", error)};
  }
  for (;;) {
    int error = lock.TryLock();
    if (error == 0) break;
    if (error != EAGAIN) {
      return {Kind::kNotWritten, Reason(kParameterFileName, "locked for this station", error)};
    }
    if (!steps.keep_waiting || !steps.keep_waiting()) {
      return {Kind::kCancelled,
              "Another station is still printing a report. This report was not printed."};
    }
  }

  if (WritesBatchFile(settings)) {
    std::string failure =
        ReplaceFile(PathIn(steps.folder, kBatchFileName), LineFileBytes(BatchLines(settings)));
    if (!failure.empty()) return {Kind::kNotWritten, failure};
  }
  if (int error = WriteAll(lock.fd(), LineFileBytes(ParameterLines(settings, destination)));
      error != 0) {
    return {Kind::kNotWritten, Reason(kParameterFileName, "written in full", error)};
  }
  if (steps.run) steps.run(CommandLine(settings));
  return {Kind::kSent, std::string()};
}

}  // namespace deckrun
