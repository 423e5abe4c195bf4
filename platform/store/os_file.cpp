/*
 * Puts POSIX file calls behind a small owning handle and turns errno values into the store's
 * DOS-style codes, with the path and the errno kept in the Status. Both open calls end in
 * OpenWithFlags, which sets the descriptor, the path and the lock style that the later reads,
 * writes and locks share. The lock calls meet in LockControl, which can change that style for the
 * handle. The free functions at the end support replacing a file whole: CreateAside, write, Sync,
 * RenameFile, then SyncFolderOf so that the new name survives a crash.
 */
#include "platform/store/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "platform/store/file_owner.h"

namespace store {
namespace {

using platform::error::kUnknownDosError;

// For calls on a file already open, or on a folder to sync: a permission error is told apart and
// the rest become kUnknownDosError.
Status OsError(const std::string& path, int os_error) {
  int code = (os_error == EACCES || os_error == EPERM || os_error == EROFS)
                 ? platform::error::kAccessDenied
                 : kUnknownDosError;
  return Status(code, path, os_error);
}

}  // namespace

// "/data/a.key" gives "/data", "/a.key" gives "/" rather than an empty string, and a bare "a.key"
// gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Takes errno as an argument because the stat below may overwrite the global one, so callers must
// save it first.
int CodeForOpenError(int os_error, const std::string& path) {
  switch (os_error) {
    // ENOENT alone doesn't say what is missing, so the folder is looked up: if it exists, the file
    // is missing, else the path.
    case ENOENT: {
      struct stat info;
      return ::stat(FolderOf(path).c_str(), &info) == 0 ? platform::error::kFileNotFound
                                                        : platform::error::kPathNotFound;
    }
    case ENOTDIR:
      return platform::error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:   // a symbolic link where the store writes
    case EEXIST:  // a name the store makes anew is taken
      return platform::error::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return platform::error::kTooManyOpenFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return platform::error::kInvalidFilename;
    default:
      return kUnknownDosError;
  }
}

OsFile::~OsFile() { Close(); }

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), ofd_locks_(other.ofd_locks_) {
  // Ownership has moved; otherwise both destructors would close the same descriptor.
  other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep -1.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    ofd_locks_ = other.ofd_locks_;
    other.fd_ = -1;
  }
  return *this;
}

Status OsFile::Open(const std::string& path, bool create, bool exclusive_create) {
  // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; links among
  // its folders are still followed.
  int flags = O_RDWR | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  if (exclusive_create) flags |= O_EXCL;
  return OpenWithFlags(path, flags);
}

// Reading never writes through a link, so a link is followed here.
Status OsFile::OpenReadOnly(const std::string& path) { return OpenWithFlags(path, O_RDONLY); }

Status OsFile::OpenWithFlags(const std::string& path, int flags) {
  // The old file goes first, so a failed open leaves the handle closed, not on its former file.
  Close();
  FileSystem& files = Files();
  // Without waiting: a pipe planted under a store name must not hang the program.
  int fd = files.Open(path, flags | O_CLOEXEC | O_NONBLOCK, 0664);
  if (fd < 0) {
    int os_error = errno;
    Status status(CodeForOpenError(os_error, path), path, os_error);
    if (os_error == ELOOP) status.WithDetail("a symbolic link");
    return status;
  }
  struct stat info;
  // Checked through the descriptor, not the name, so the file examined is the one kept even if the
  // name is changed meanwhile.
  if (files.Stat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    files.Close(fd);
    const bool folder = S_ISDIR(info.st_mode);
    return Status(platform::error::kAccessDenied, path, folder ? EISDIR : 0)
        .WithDetail("not a regular file");
  }
  fd_ = fd;
  path_ = path;
  ofd_locks_ = true;  // until this file's file system says otherwise
  return Status();
}

Status OsFile::RefuseSecondName() const {
  struct stat info;
  if (Files().Stat(fd_, &info) != 0) return OsError(path_, errno);
  if (info.st_nlink <= 1) return Status();
  return Status(platform::error::kAccessDenied, path_, EMLINK)
      .WithDetail("it has " + std::to_string(info.st_nlink) + " names (hard links)");
}

Status OsFile::MatchOwnerAndMode(const std::string& reference) const {
  return store::MatchOwnerAndMode(fd_, path_, reference);
}

void OsFile::Close() {
  if (fd_ >= 0) Files().Close(fd_);
  fd_ = -1;
}

// A short file is an error when got is null. With got given it succeeds: asking for 1024 bytes
// where 600 remain sets *got to 600 and zeroes the other 424.
Status OsFile::ReadAt(uint64_t offset, void* data, size_t size, size_t* got) const {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = Files().ReadAt(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return OsError(path_, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (got) *got = done;
  if (done < size) {
    if (!got) {
      return Status(platform::error::kInvalidDataFile, path_).WithDetail("file is too short");
    }
    std::fill(out + done, out + size, 0);
  }
  return Status();
}

Status OsFile::WriteAt(uint64_t offset, const void* data, size_t size) const {
  const auto* in = static_cast<const uint8_t*>(data);
  size_t done = 0;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. After an
  // error, part of the range may already be written.
  while (done < size) {
    ssize_t n = Files().WriteAt(fd_, in + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return OsError(path_, errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status();
}

Result<uint64_t> OsFile::Size() const {
  struct stat info;
  if (Files().Stat(fd_, &info) != 0) return {OsError(path_, errno), 0};
  return {Status(), static_cast<uint64_t>(info.st_size)};
}

Status OsFile::Truncate(uint64_t size) const {
  if (Files().Truncate(fd_, static_cast<off_t>(size)) != 0) return OsError(path_, errno);
  return Status();
}

Status OsFile::Sync() const {
  for (;;) {
    if (Files().Sync(fd_) == 0) return Status();
    if (errno != EINTR) return OsError(path_, errno);
  }
}

// Locks of an open file description belong to this handle; process locks belong to the whole
// process and are dropped when it closes any descriptor of the file. The fallback lasts until the
// next open.
int OsFile::LockControl(int description_command, int process_command, struct flock& lock) const {
  for (;;) {
    int rc = Files().Lock(fd_, ofd_locks_ ? description_command : process_command, &lock);
    if (rc == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EINVAL && ofd_locks_) {
      ofd_locks_ = false;  // the file system knows only process locks
      continue;
    }
    return rc;
  }
}

Result<bool> OsFile::TryLock(uint64_t offset, LockKind kind) const {
  // The braces zero l_pid too, which the description commands require.
  struct flock lock {};
  lock.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  if (LockControl(F_OFD_SETLK, F_SETLK, lock) == 0) return {Status(), true};
  // POSIX allows either errno for a lock held elsewhere, so both mean "not taken" rather than
  // failure.
  if (errno == EAGAIN || errno == EACCES) return {Status(), false};
  return {OsError(path_, errno), false};
}

// Polls with pauses of 20, 40, 80 microseconds and so on, up to 10 milliseconds. A wait of 0 makes
// one attempt; running out of time returns false with a good status.
Result<bool> OsFile::Lock(uint64_t offset, LockKind kind, double wait_seconds) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::microseconds(static_cast<int64_t>(wait_seconds * 1e6));
  auto pause = std::chrono::microseconds(20);
  for (;;) {
    Result<bool> taken = TryLock(offset, kind);
    if (!taken.ok() || taken.value) return taken;
    auto now = Clock::now();
    if (now >= deadline) return taken;
    // Cut to the time left, so the last attempt comes right at the deadline.
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

void OsFile::Unlock(uint64_t offset) const {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  LockControl(F_OFD_SETLK, F_SETLK, lock);
}

// Takes no lock, so the answer may be stale at once. A length of 0 reaches to the end of the file,
// however far it grows.
Result<bool> OsFile::LockedByOther(uint64_t offset, LockKind kind, uint64_t length) const {
  struct flock lock {};
  lock.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  if (LockControl(F_OFD_GETLK, F_GETLK, lock) != 0) return {OsError(path_, errno), false};
  // The query overwrites lock with a conflicting one, or sets l_type to F_UNLCK when there is
  // none.
  return {Status(), lock.l_type != F_UNLCK};
}

Status CreateAside(const std::string& path, OsFile& file, std::string* aside) {
  const std::string first = path + ".new." + std::to_string(::getpid());
  std::string name = first;
  std::random_device device;
  Status status;
  for (int attempt = 0; attempt < 64; ++attempt) {
    status = file.Open(name, /*create=*/true, /*exclusive_create=*/true);
    // Another name helps only when this one is taken; other errors, such as a missing folder, end
    // the loop at once.
    if (status.ok() || (status.os_error() != EEXIST && status.os_error() != ELOOP)) break;
    name = first + "." + std::to_string(device() % 1000000000u);
  }
  if (!status.ok() && (status.os_error() == EEXIST || status.os_error() == ELOOP)) {
    status = Status(platform::error::kAccessDenied, name, EEXIST)
                 .WithDetail("every name tried for a new file is taken");
  }
  // Set on success only; the caller must then rename or remove that file.
  if (status.ok()) *aside = name;
  return status;
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (Files().Rename(from, to) != 0) {
    int os_error = errno;
    return Status(CodeForOpenError(os_error, to), to, os_error);
  }
  return Status();
}

void RemoveFile(const std::string& path) { Files().Unlink(path); }

bool FileExists(const std::string& path) {
  struct stat info;
  return Files().StatName(path, &info) == 0;
}

Status SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (Files().SyncFolder(folder) != 0) return OsError(folder, errno);
  return Status();
}

}  // namespace store
