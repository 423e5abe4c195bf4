/*
 * Implements the file interface with direct system calls and holds two process-wide switches.
 * Files() picks the replacement file system if one is set, else the system's own; lock_call
 * separately picks the function behind the system file system's locks. Both are plain variables
 * without synchronization, so they are to be set while no other thread uses files.
 */
#include "platform/store/file_system.h"

#include <fcntl.h>
#include <unistd.h>

namespace store {
namespace {

// fcntl takes variable arguments, so its address does not fit LockCall; this gives it the fixed
// signature.
int SystemLockCall(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

LockCall lock_call = SystemLockCall;

class SystemFiles final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    return ::open(path.c_str(), flags, mode);
  }
  int Close(int fd) override { return ::close(fd); }
  // The offset comes with each call and the descriptor's own position is neither used nor moved. A
  // short count is passed on as it is.
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override {
    return ::pread(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    return ::pwrite(fd, data, size, offset);
  }
  int Truncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
  // The data and what reading it needs (its size), not the times: a sync that finds only
  // overwritten bytes then makes no file-system commit of its own.
  int Sync(int fd) override { return ::fdatasync(fd); }
  int Stat(int fd, struct stat* info) override { return ::fstat(fd, info); }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int ChangeMode(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int StatName(const std::string& path, struct stat* info) override {
    return ::lstat(path.c_str(), info);
  }
  int Lock(int fd, int command, struct flock* lock) override {
    return lock_call(fd, command, lock);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int Link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int SyncFolder(const std::string& folder) override {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd);
    // Some file systems cannot sync a folder; their names are as durable as they get.
    if (rc != 0 && (errno == EINVAL || errno == EROFS)) rc = 0;
    // close may overwrite errno, and the caller needs the one fsync left.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
  }
};

FileSystem* in_force = nullptr;

}  // namespace

// Built on first use, so it is ready even for code that runs during static initialization.
FileSystem& SystemFileSystem() {
  static SystemFiles files;
  return files;
}

// Looked up on each call; a reference obtained earlier still points to the file system in force at
// that time.
FileSystem& Files() { return in_force ? *in_force : SystemFileSystem(); }

void SetFileSystem(FileSystem* file_system) { in_force = file_system; }

// Null becomes the default here, so Lock can call through the pointer without a check.
void SetLockCall(LockCall call) { lock_call = call ? call : SystemLockCall; }

}  // namespace store
