#include "deckrun/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "deckrun/report_files.h"
#include "platform/store/file_owner.h"

namespace deckrun {
namespace {

constexpr mode_t kFileMode = 0664;  // less the umask, as the report files
constexpr int kMostReopens = 16;    // someone replacing the file again and again

bool Busy(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

}  // namespace

RunLock::RunLock(const std::string& folder)
    : path_(folder.empty() ? std::string(kRunLockFileName)
                           : folder + "/" + std::string(kRunLockFileName)) {}

RunLock::~RunLock() { Close(); }

int RunLock::TryTake() {
  if (taken_) return 0;
  for (int reopens = 0; reopens < kMostReopens; ++reopens) {
    if (fd_ < 0) {
      if (int error = Open(); error != 0) return error;
    }
    if (int error = Lock(); error != 0) return error;
    // Someone took the file away (or put another in its place) after it was opened here: a
    // lock on it keeps no other station out, so the file the name stands for now is taken.
    if (StillTheFileNamed()) {
      taken_ = true;
      return 0;
    }
    Close();
  }
  return EAGAIN;
}

int RunLock::Open() {
  // Non-blocking, so that a named pipe in its place cannot hold the open.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  fd_ = open(path_.c_str(), kFlags | O_CREAT | O_EXCL, kFileMode);
  if (fd_ >= 0) {
    // Made here: every station must be able to lock it later, whoever made it.
    const std::string folder = path_.substr(0, path_.size() - kRunLockFileName.size());
    const store::Status owned =
        store::MatchOwnerAndMode(fd_, path_, folder + std::string(kDefinitionsFileName));
    if (!owned.ok()) {
      const int error = owned.os_error() != 0 ? owned.os_error() : EPERM;
      Close();
      unlink(path_.c_str());
      return error;
    }
  } else if (errno == EEXIST) {
    fd_ = open(path_.c_str(), kFlags);
  }
  if (fd_ < 0) return errno;
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    const int error = errno;
    Close();
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    Close();
    return EINVAL;
  }
  return 0;
}

int RunLock::Lock() {
  if (use_ofd_) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) return 0;
    if (errno != EINVAL) return Busy(errno) ? EAGAIN : errno;
    use_ofd_ = false;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return 0;
  return Busy(errno) ? EAGAIN : errno;
}

bool RunLock::StillTheFileNamed() const {
  struct stat opened {
  }, named{};
  return fstat(fd_, &opened) == 0 && lstat(path_.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void RunLock::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  taken_ = false;
}

}  // namespace deckrun
