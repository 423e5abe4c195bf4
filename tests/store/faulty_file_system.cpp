/*
 * Each call is handed to the system's own file system, but the calls that change something first
 * ask Fails whether to return -1 instead. What succeeds inside the folder given to Record is then
 * appended to events_, so the events and the snapshot taken by Record together retell the folder's
 * history. Descriptors are tied to paths through paths_, filled by Open, and to file ids through
 * the inode. Syncs are recorded and reported done without reaching the disk.
 */
#include "tests/store/faulty_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace store_test {

const char* CallName(Call call) {
  switch (call) {
    case Call::kOpen:
      return "open";
    case Call::kWrite:
      return "write";
    case Call::kTruncate:
      return "truncate";
    case Call::kSync:
      return "sync";
    case Call::kRename:
      return "rename";
    case Call::kLink:
      return "link";
    case Call::kUnlink:
      return "unlink";
    case Call::kSyncFolder:
      return "folder sync";
    case Call::kOwnerOrMode:
      return "owner or mode";
  }
  return "?";
}

// Can accept everything because reads, stats, locks and read-only opens of existing files never
// ask Fails.
bool AnyChange(const CallInfo&) { return true; }

// A rename is named here because Rename passes extends as false, though its new name may need room
// in the folder.
bool NeedsSpace(const CallInfo& info) {
  return info.extends || info.call == Call::kLink || info.call == Call::kRename;
}

FaultyFileSystem::FaultyFileSystem() : system_(store::SystemFileSystem()) {
  store::SetFileSystem(this);
}

FaultyFileSystem::~FaultyFileSystem() { store::SetFileSystem(nullptr); }

// Counting starts afresh, so nth is relative to this call and not to the life of the object.
void FaultyFileSystem::FailOn(Fault fault) {
  fault_ = std::move(fault);
  failing_ = true;
  matched_ = 0;
  failed_ = 0;
  failed_paths_.clear();
}

// The counters and failed paths stay readable until the next FailOn.
void FaultyFileSystem::StopFailing() { failing_ = false; }

bool FaultyFileSystem::Fails(const CallInfo& info) {
  if (!failing_ || !fault_.when || !fault_.when(info)) return false;
  ++matched_;
  // With nth 3, matches 1 and 2 go through and 3 fails; match 4 fails only when sticky.
  if (matched_ == fault_.nth || (fault_.sticky && matched_ > fault_.nth)) {
    ++failed_;
    failed_paths_.insert(info.path);
    errno = fault_.error;
    return true;
  }
  return false;
}

// Starts over with an empty history, numbering the files from 0 in the order the folder lists
// them. The folder must be spelled as in the paths the store uses, since NameIn compares the text.
void FaultyFileSystem::Record(const std::string& folder) {
  recording_ = true;
  folder_ = folder;
  snapshot_ = DiskSnapshot();
  files_.clear();
  events_.clear();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    // Has to come before contents[id] is filled, because it makes that slot.
    const int id = FileOfInode(info.st_ino);
    snapshot_.names[entry.path().filename().string()] = id;
    std::ifstream in(entry.path(), std::ios::binary);
    snapshot_.contents[id].assign(std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>());
  }
}

std::string FaultyFileSystem::NameIn(const std::string& path) const {
  if (!recording_) return "";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder != folder_) return "";
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name, in folder ".".
  return path.substr(slash + 1);
}

int FaultyFileSystem::FileOfInode(ino_t inode) {
  // The next id is the current length of contents, so ids always index it; a known inode keeps its
  // id whatever its name.
  auto [at, added] = files_.try_emplace(inode, static_cast<int>(snapshot_.contents.size()));
  if (added) snapshot_.contents.emplace_back();  // a file made while recording starts empty
  return at->second;
}

std::string FaultyFileSystem::PathOf(int fd) const {
  auto at = paths_.find(fd);
  return at == paths_.end() ? "" : at->second;
}

// The path the descriptor was opened with decides whether it counts, the inode which file it is.
// Gives -1 when not recording, for a path elsewhere or when the stat fails.
int FaultyFileSystem::RecordedFile(int fd) {
  if (!recording_ || NameIn(PathOf(fd)).empty()) return -1;
  struct stat info;
  if (system_.Stat(fd, &info) != 0) return -1;
  return FileOfInode(info.st_ino);
}

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  struct stat before;
  // Must be asked before the open, which would itself make the file exist.
  const bool existed = system_.StatName(path, &before) == 0;
  const bool creates = (flags & O_CREAT) && !existed;
  if ((flags & O_ACCMODE) != O_RDONLY || creates) {
    if (Fails({Call::kOpen, path, creates})) return -1;
  }
  const int fd = system_.Open(path, flags, mode);
  if (fd < 0) return fd;
  // RecordedFile below looks the path up by descriptor, so it is stored first.
  paths_[fd] = path;
  const std::string name = NameIn(path);
  if (creates && !name.empty()) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kCreate;
    event.file = RecordedFile(fd);
    event.name = name;
    events_.push_back(std::move(event));
  }
  return fd;
}

int FaultyFileSystem::Close(int fd) {
  // The system may give the same number to the next file opened.
  paths_.erase(fd);
  return system_.Close(fd);
}

ssize_t FaultyFileSystem::ReadAt(int fd, void* data, size_t size, off_t offset) {
  return system_.ReadAt(fd, data, size, offset);
}

ssize_t FaultyFileSystem::WriteAt(int fd, const void* data, size_t size, off_t offset) {
  struct stat info;
  // Measured before the write changes the size: in a file of 4096 bytes, 96 bytes at 4000 do not
  // extend it, 97 do.
  const bool extends = system_.Stat(fd, &info) == 0 &&
                       static_cast<uint64_t>(offset) + size > static_cast<uint64_t>(info.st_size);
  if (Fails({Call::kWrite, PathOf(fd), extends})) return -1;
  const ssize_t n = system_.WriteAt(fd, data, size, offset);
  const int file = n > 0 ? RecordedFile(fd) : -1;
  if (file >= 0) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kWrite;
    event.file = file;
    event.offset = static_cast<uint64_t>(offset);
    const auto* in = static_cast<const uint8_t*>(data);
    // A short write records just the n bytes that were written.
    event.bytes.assign(in, in + n);
    events_.push_back(std::move(event));
  }
  return n;
}

int FaultyFileSystem::Truncate(int fd, off_t size) {
  struct stat info;
  // Only growing counts as needing space; cutting a file shorter does not.
  const bool extends = system_.Stat(fd, &info) == 0 && size > info.st_size;
  if (Fails({Call::kTruncate, PathOf(fd), extends})) return -1;
  const int rc = system_.Truncate(fd, size);
  const int file = rc == 0 ? RecordedFile(fd) : -1;
  if (file >= 0) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kTruncate;
    event.file = file;
    event.offset = static_cast<uint64_t>(size);
    events_.push_back(std::move(event));
  }
  return rc;
}

int FaultyFileSystem::Sync(int fd) {
  if (Fails({Call::kSync, PathOf(fd), false})) return -1;
  const int file = RecordedFile(fd);
  if (file >= 0) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kSync;
    event.file = file;
    events_.push_back(std::move(event));
  }
  // The files of a test need not reach the disk: the recorded syncs are what counts.
  return 0;
}

int FaultyFileSystem::Stat(int fd, struct stat* info) { return system_.Stat(fd, info); }

// Can be made to fail, but leaves no event, like ChangeMode.
int FaultyFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  if (Fails({Call::kOwnerOrMode, PathOf(fd), false})) return -1;
  return system_.ChangeOwner(fd, owner, group);
}

int FaultyFileSystem::ChangeMode(int fd, mode_t mode) {
  if (Fails({Call::kOwnerOrMode, PathOf(fd), false})) return -1;
  return system_.ChangeMode(fd, mode);
}

int FaultyFileSystem::StatName(const std::string& path, struct stat* info) {
  return system_.StatName(path, info);
}

// Passed straight on, so locks between processes stay real under test.
int FaultyFileSystem::Lock(int fd, int command, struct flock* lock) {
  return system_.Lock(fd, command, lock);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Fails({Call::kRename, to, false})) return -1;
  const int rc = system_.Rename(from, to);
  // The new name decides whether the event is kept; from is empty when the old name lies outside
  // the folder. Descriptors already open keep their old path in paths_, and their id through the
  // inode.
  if (rc == 0 && !NameIn(to).empty()) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kRename;
    event.from = NameIn(from);
    event.name = NameIn(to);
    events_.push_back(std::move(event));
  }
  return rc;
}

int FaultyFileSystem::Link(const std::string& from, const std::string& to) {
  if (Fails({Call::kLink, to, true})) return -1;
  const int rc = system_.Link(from, to);
  if (rc == 0 && !NameIn(to).empty()) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kLink;
    event.from = NameIn(from);
    event.name = NameIn(to);
    events_.push_back(std::move(event));
  }
  return rc;
}

int FaultyFileSystem::Unlink(const std::string& path) {
  if (Fails({Call::kUnlink, path, false})) return -1;
  const int rc = system_.Unlink(path);
  // Only the name goes: the file's id and contents stay, so writes through a descriptor still open
  // are recorded under the same id.
  if (rc == 0 && !NameIn(path).empty()) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kUnlink;
    event.name = NameIn(path);
    events_.push_back(std::move(event));
  }
  return rc;
}

int FaultyFileSystem::SyncFolder(const std::string& folder) {
  if (Fails({Call::kSyncFolder, folder, false})) return -1;
  if (recording_ && folder == folder_) {
    DiskEvent event;
    event.kind = DiskEvent::Kind::kSyncFolder;
    events_.push_back(std::move(event));
  }
  return 0;
}

}  // namespace store_test
