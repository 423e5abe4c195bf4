// One open file of the operating system with the few calls the store needs: whole reads and
// writes at an offset, size, sync, and one-byte locks with a wait. Every call goes through the
// file system in force (file_system.h). Locks are open-file-description
// locks, so two opens in one process are two stations; where the file system refuses them, the
// classic process locks are used instead. Those belong to the whole process: two opens of one
// file in a process are then one station, and closing either drops the locks of both, so a
// program keeps one open per file. Descriptors are close-on-exec, so no child inherits a lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/store/file_system.h"
#include "platform/store/status.h"

namespace store {

enum class LockKind { kShared, kExclusive };

class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Opens read-write (creating with mode 0664 less the umask when create is set, failing when
  // the file exists and exclusive_create is set). A symbolic link is never followed: someone
  // else's file planted under a store name must not be written. Errors map to 2, 3, 4, 5, 45
  // or 14.
  Status Open(const std::string& path, bool create = false, bool exclusive_create = false);
  // Opens for reading only: for files without write permission or on a read-only file system.
  // Shared locks work on it; writes and exclusive locks fail.
  Status OpenReadOnly(const std::string& path);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  // Refuses (5, naming the file) a file that has a second name, a hard link that may lie in
  // another folder: writing it would change that folder's file too and leave its key files
  // behind. Reading such a file is harmless and allowed.
  Status RefuseSecondName() const;
  // MatchOwnerAndMode (file_owner.h) for this file, just made.
  Status MatchOwnerAndMode(const std::string& reference) const;
  const std::string& path() const { return path_; }

  // Reads exactly size bytes; a short read (end of file) gives 36 unless allow_short is set, in
  // which case the missing bytes are zero and *got tells how many were read.
  Status ReadAt(uint64_t offset, void* data, size_t size, size_t* got = nullptr) const;
  Status WriteAt(uint64_t offset, const void* data, size_t size) const;
  Result<uint64_t> Size() const;
  Status Truncate(uint64_t size) const;
  // The file's data on the disk before this returns.
  Status Sync() const;

  // Takes a one-byte lock, retrying with short sleeps for up to wait_seconds. False (with no
  // error) when another station keeps a conflicting lock after the wait.
  Result<bool> Lock(uint64_t offset, LockKind kind, double wait_seconds) const;
  void Unlock(uint64_t offset) const;
  // True when another open (another station) keeps a lock that conflicts with kind, on the byte
  // at offset or on any of the length bytes from it.
  Result<bool> LockedByOther(uint64_t offset, LockKind kind, uint64_t length = 1) const;
  // False once the file system has refused open-file-description locks for this file and the
  // classic process locks are in use.
  bool uses_description_locks() const { return ofd_locks_; }

 private:
  Status OpenWithFlags(const std::string& path, int flags);
  Result<bool> TryLock(uint64_t offset, LockKind kind) const;
  // One lock call in the kind of lock in use (description_command or process_command),
  // switching to process locks for good when the file system refuses the first kind. -1 and
  // errno as fcntl.
  int LockControl(int description_command, int process_command, struct flock& lock) const;

  int fd_ = -1;
  std::string path_;
  mutable bool ofd_locks_ = true;
};

// Makes a new file to be written aside before it takes path's name (or is linked to it): named
// path.new.<pid>, or path.new.<pid>.<number> when that name is taken (a leftover, or a name
// someone planted), never an existing file. On success *aside gets the name used. When no free name
// is found, the refusal says so (EEXIST).
Status CreateAside(const std::string& path, OsFile& file, std::string* aside);

// The platform code for an errno value of a failed open (2, 3, 4, 5, 45, else 14).
int CodeForOpenError(int os_error, const std::string& path);
// Renames a file over another and removes files; errors map as for open.
Status RenameFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// True when the name exists (a symbolic link counts, even a dangling one).
bool FileExists(const std::string& path);
// Makes the names in the folder of path durable (after a file there was made or renamed).
Status SyncFolderOf(const std::string& path);
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace store
