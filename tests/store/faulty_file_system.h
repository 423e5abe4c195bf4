// A file system for tests that does the system's work but can fail chosen calls the way a full
// disk, a failing disk or a read-only mount does, and can record every change it makes to the
// files of one folder (writes, truncations, syncs, new names) so that the states a power cut
// can leave are built from them (power_cut.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/store/file_system.h"

namespace store_test {

enum class Call {
  kOpen,
  kWrite,
  kTruncate,
  kSync,
  kRename,
  kLink,
  kUnlink,
  kSyncFolder,
  kOwnerOrMode
};
const char* CallName(Call call);

// A call that may be failed: what it is and what it would do.
struct CallInfo {
  Call call;
  std::string path;      // the file's name (a rename's or link's new name)
  bool extends = false;  // a write or truncation that makes the file longer, or a new file
};

// Which calls fail: the nth call (1-based) for which when() holds, and, when sticky, every such
// call after it too (a disk that stays full). A failed call does nothing.
struct Fault {
  std::function<bool(const CallInfo&)> when;
  int nth = 1;
  int error = 0;
  bool sticky = false;
};

// Any call that changes a file or a name.
bool AnyChange(const CallInfo& info);
// What fails on a full disk: only calls that need new space.
bool NeedsSpace(const CallInfo& info);

// One recorded change, in the order the store made them. file is an id per file (the same file
// keeps its id across renames).
struct DiskEvent {
  enum class Kind { kWrite, kTruncate, kSync, kCreate, kRename, kLink, kUnlink, kSyncFolder };
  Kind kind = Kind::kWrite;
  int file = -1;
  uint64_t offset = 0;         // a write's offset, a truncation's size
  std::vector<uint8_t> bytes;  // a write's bytes
  std::string name;            // create, rename and link: the new name; unlink: the name
  std::string from;            // rename and link: the old name
};

// The files of the folder when recording began, by name (file ids 0, 1, ...).
struct DiskSnapshot {
  std::map<std::string, int> names;
  std::vector<std::vector<uint8_t>> contents;
};

class FaultyFileSystem final : public store::FileSystem {
 public:
  // Puts itself in force for its lifetime.
  FaultyFileSystem();
  ~FaultyFileSystem() override;

  void FailOn(Fault fault);
  void StopFailing();
  // Calls that matched the fault's when() so far, and how many of them failed.
  int matched() const { return matched_; }
  int failed() const { return failed_; }
  // The files (or folders) of the calls that failed.
  const std::set<std::string>& failed_paths() const { return failed_paths_; }

  // Starts recording the changes to the files in folder (names without the folder).
  void Record(const std::string& folder);
  const DiskSnapshot& snapshot() const { return snapshot_; }
  const std::vector<DiskEvent>& events() const { return events_; }

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int fd) override;
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override;
  int Truncate(int fd, off_t size) override;
  int Sync(int fd) override;
  int Stat(int fd, struct stat* info) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ChangeMode(int fd, mode_t mode) override;
  int StatName(const std::string& path, struct stat* info) override;
  int Lock(int fd, int command, struct flock* lock) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int SyncFolder(const std::string& folder) override;

 private:
  // True (errno set) when this call is to fail.
  bool Fails(const CallInfo& info);
  // The recorded name of a path in the folder, or "" when it lies elsewhere.
  std::string NameIn(const std::string& path) const;
  int FileOfInode(ino_t inode);
  std::string PathOf(int fd) const;
  int RecordedFile(int fd);

  store::FileSystem& system_;
  Fault fault_;
  bool failing_ = false;
  int matched_ = 0;
  int failed_ = 0;
  std::set<std::string> failed_paths_;
  std::map<int, std::string> paths_;  // open descriptors
  bool recording_ = false;
  std::string folder_;
  DiskSnapshot snapshot_;
  std::map<ino_t, int> files_;
  std::vector<DiskEvent> events_;
};

}  // namespace store_test
