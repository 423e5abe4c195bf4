#include "deckrun/report_sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "deckrun/line_file.h"
#include "platform/files/whole_file.h"
#include "platform/store/file_owner.h"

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

// Why the name in the shared folder may not be written, "" when it may: nothing there yet, or a
// regular file. Anyone who may write in the folder could have put anything in its place; a hard
// link is fine, since the name is only ever replaced, never written through.
std::string ReasonNotAFile(const std::string& path) {
  const std::string_view name = NameOf(path);
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? std::string() : Reason(name, "looked at", errno);
  }
  if (S_ISREG(info.st_mode)) return std::string();
  if (S_ISLNK(info.st_mode)) return ReasonNotWritable(name, ELOOP);
  const char* what = S_ISDIR(info.st_mode)    ? "a folder"
                     : S_ISFIFO(info.st_mode) ? "a named pipe"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                                              : "a device";
  return std::string(name) + " is " + what +
         ", not a file, and Deckrun writes only files of its own there. Remove it and print "
         "again." +
         kNotPrinted;
}

// The new content of path in a file of its own beside it, flushed to disk: "" with its
// descriptor (still open) and name, else what the user is told (and nothing is left behind).
std::string WriteBeside(const std::string& path, std::string_view bytes, int& fd,
                        std::string& temporary) {
  const std::string_view name = NameOf(path);
  fd = files::CreateBeside(path, kFileMode, temporary);
  if (fd < 0) return Reason(name, "created", errno);
  int error = files::WriteAll(fd, bytes);
  // The folder is shared: what Deckrun writes there takes the owner and modes of its data file,
  // so that a run by an administrator leaves files the volunteers' stations can replace.
  if (error == 0) {
    const std::string_view folder = std::string_view(path).substr(0, path.size() - name.size());
    const std::string definitions = std::string(folder) + std::string(kDefinitionsFileName);
    if (store::Status owned = store::MatchOwnerAndMode(fd, temporary, definitions); !owned.ok()) {
      error = owned.os_error() != 0 ? owned.os_error() : EPERM;
    }
  }
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error != 0) {
    close(fd);
    fd = -1;
    unlink(temporary.c_str());
    return Reason(name, "written in full", error);
  }
  return std::string();
}

// The send lock: one station at a time, held from before the first file is written until the
// command has ended. "RWARF.ARF" is never opened through a symbolic link nor written through a
// hard link: its new content goes into a file beside it that is locked before it takes the name,
// so the file under the name is locked by this station all along.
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
      while ((error = TryLock(fd_)) == EAGAIN) {
        if (!keep_waiting || !keep_waiting()) {
          kind = SendOutcome::Kind::kCancelled;
          return "Another station is still printing a report. This report was not printed.";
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
    if (created_ && fd_ >= 0 && StillTheFileNamed()) unlink(path_.c_str());
  }

  // Puts the file written beside (fd, temporary) in the place of the parameter file, with the
  // lock taken on it first; the lock on the file it replaces goes after. "" or what the user is
  // told (the temporary is then taken away and the old file stays).
  std::string Replace(int fd, const std::string& temporary) {
    const std::string_view name = NameOf(path_);
    int error = TryLock(fd);
    if (error == 0 && rename(temporary.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
      close(fd);
      unlink(temporary.c_str());
      return Reason(name, "replaced", error == EAGAIN ? EBUSY : error);
    }
    Close();
    fd_ = fd;
    created_ = false;
    files::SyncFolderOf(path_);
    return std::string();
  }

 private:
  std::string Open() {
    const std::string_view name = NameOf(path_);
    for (int attempt = 0; attempt < kMostReopens; ++attempt) {
      created_ = false;
      if (std::string refusal = ReasonNotAFile(path_); !refusal.empty()) return refusal;
      // Non-blocking, so that a named pipe put in its place meanwhile cannot hold the open.
      fd_ = open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ >= 0) {
        struct stat info {};
        if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) return std::string();
        Close();
        if (std::string refusal = ReasonNotAFile(path_); !refusal.empty()) return refusal;
        continue;  // replaced by a file again meanwhile
      }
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
  int TryLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kSendLockOffset);
    lock.l_len = 1;
    if (use_ofd_) {
      if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
      if (errno != EINVAL) return Busy(errno) ? EAGAIN : errno;
      use_ofd_ = false;  // the file system refuses these locks: use the classic ones
    }
    lock.l_pid = 0;
    if (fcntl(fd, F_SETLK, &lock) == 0) return 0;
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
  if (std::string refusal = ReasonNotAFile(path); !refusal.empty()) return refusal;
  // What stands there may be replaced only when this station could write it: not a read-only
  // file. (Non-blocking, so that a named pipe put in its place meanwhile cannot hold the open.)
  int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) {
    close(probe);
  } else if (errno != ENOENT) {
    if (std::string refusal = ReasonNotAFile(path); !refusal.empty()) return refusal;
    return ReasonNotWritable(name, errno);
  }
  // The new content goes into a file of its own, which then takes the name in one step: a send
  // that fails on the way leaves the old file as it was, and a file linked under the name
  // elsewhere is never touched.
  int fd = -1;
  std::string temporary;
  if (std::string failure = WriteBeside(path, bytes, fd, temporary); !failure.empty()) {
    return failure;
  }
  int error = close(fd) != 0 && errno != EINTR ? errno : 0;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Reason(name, "replaced", error);
  }
  files::SyncFolderOf(path);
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
  if (steps.lock_taken) steps.lock_taken();

  if (WritesBatchFile(settings)) {
    std::string failure =
        ReplaceFile(PathIn(steps.folder, kBatchFileName), LineFileBytes(BatchLines(settings)));
    if (!failure.empty()) {
      lock.RemoveIfMadeHere();
      return {Kind::kNotWritten, failure};
    }
  }
  int fd = -1;
  std::string temporary;
  std::string failure =
      WriteBeside(PathIn(steps.folder, kParameterFileName),
                  LineFileBytes(ParameterLines(settings, destination)), fd, temporary);
  if (failure.empty()) failure = lock.Replace(fd, temporary);
  if (!failure.empty()) {
    lock.RemoveIfMadeHere();
    return {Kind::kNotWritten, failure};
  }
  if (steps.run) steps.run(CommandLine(settings));
  return {Kind::kSent, std::string()};
}

}  // namespace deckrun
