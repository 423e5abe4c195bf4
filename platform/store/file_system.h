// Every call the store makes to the operating system's files goes through one FileSystem, so
// that tests can put in one that fails a chosen call (a full disk, an I/O error, a read-only
// mount) or records every write and sync to build the states a power cut can leave. The calls
// keep the system's shape: -1 (or a short count) with errno set on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

struct flock;

namespace store {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // open(2): the descriptor, or -1.
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int Close(int fd) = 0;
  virtual ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) = 0;
  virtual int Truncate(int fd, off_t size) = 0;
  // fdatasync(2): the file's data and size on the disk.
  virtual int Sync(int fd) = 0;
  virtual int Stat(int fd, struct stat* info) = 0;
  // fchown(2) and fchmod(2): a new file takes the owner and modes of the files beside it.
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  // lstat(2) of a name: a symbolic link is reported as one.
  virtual int StatName(const std::string& path, struct stat* info) = 0;
  // fcntl(2) with a struct flock.
  virtual int Lock(int fd, int command, struct flock* lock) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Link(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Makes the folder's names (files made, renamed, removed) durable.
  virtual int SyncFolder(const std::string& folder) = 0;
};

// The operating system's own calls.
FileSystem& SystemFileSystem();

// Passes every call on to another file system (the system's unless told): a test derives from it
// and changes only the calls it is about.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& next = SystemFileSystem()) : next_(next) {}
  int Open(const std::string& path, int flags, mode_t mode) override {
    return next_.Open(path, flags, mode);
  }
  int Close(int fd) override { return next_.Close(fd); }
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override {
    return next_.ReadAt(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    return next_.WriteAt(fd, data, size, offset);
  }
  int Truncate(int fd, off_t size) override { return next_.Truncate(fd, size); }
  int Sync(int fd) override { return next_.Sync(fd); }
  int Stat(int fd, struct stat* info) override { return next_.Stat(fd, info); }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    return next_.ChangeOwner(fd, owner, group);
  }
  int ChangeMode(int fd, mode_t mode) override { return next_.ChangeMode(fd, mode); }
  int StatName(const std::string& path, struct stat* info) override {
    return next_.StatName(path, info);
  }
  int Lock(int fd, int command, struct flock* lock) override {
    return next_.Lock(fd, command, lock);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return next_.Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override { return next_.Link(from, to); }
  int Unlink(const std::string& path) override { return next_.Unlink(path); }
  int SyncFolder(const std::string& folder) override { return next_.SyncFolder(folder); }

 protected:
  FileSystem& next() { return next_; }

 private:
  FileSystem& next_;
};
// The file system in force: the system's unless a test has put in another. Process-wide; set
// it before files are opened and restore it (nullptr) before the replacement goes away.
FileSystem& Files();
void SetFileSystem(FileSystem* file_system);

// The system call behind every lock of the system's file system: fcntl with a struct flock.
// Tests put in one that refuses open-file-description locks, as some file systems do, to run
// the stations on classic process locks. Process-wide; nullptr restores the system's fcntl.
using LockCall = int (*)(int fd, int command, struct flock* lock);
void SetLockCall(LockCall call);

}  // namespace store
