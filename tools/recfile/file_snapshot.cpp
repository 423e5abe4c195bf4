/*
 * Copies a set of files to names beside them, and later either renames the copies back or deletes
 * them. LeftOver must be asked before Take, because Take overwrites copies already there and
 * deletes them when it fails. PutBack needs a Take that succeeded, since only then does existed_
 * hold one entry for each path.
 */
#include "tools/recfile/file_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace recfile {
namespace {

// Copies from to to, flushed to the disk, with the owner, group and mode of from (as far as
// the system lets this user keep them).
bool CopyFile(const std::string& from, const std::string& to, std::string& why) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  ::fstat(in, &info);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
  if (out < 0) {
    why = "cannot write " + to + ": " + std::strerror(errno);
    ::close(in);
    return false;
  }
  bool good = true;
  char buffer[1 << 16];
  while (good) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) why = "cannot read " + from + ": " + std::strerror(errno), good = false;
      break;
    }
    for (ssize_t done = 0; done < got && good;) {
      ssize_t put = ::write(out, buffer + done, got - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        why = "cannot write " + to + ": " + std::strerror(errno);
        good = false;
      } else {
        // A write may take only part of the buffer; the loop goes on with the rest.
        done += put;
      }
    }
  }
  if (good && ::fsync(out) != 0) {
    why = "cannot write " + to + ": " + std::strerror(errno);
    good = false;
  }
  // The owner is set before the mode, because changing it can clear the set-ID bits. The mode is
  // set again afterwards, as the umask may have narrowed what open was given.
  if (::fchown(out, info.st_uid, info.st_gid) != 0) {
    // Not the owner (no root): keep at least the group the stations share.
    [[maybe_unused]] int kept = ::fchown(out, static_cast<uid_t>(-1), info.st_gid);
  }
  ::fchmod(out, info.st_mode & 07777);
  // Closing can be the first to report a failed write; an earlier reason is kept.
  if (::close(out) != 0 && good) {
    why = "cannot write " + to + ": " + std::strerror(errno);
    good = false;
  }
  ::close(in);
  return good;
}

}  // namespace

std::string FileSnapshot::CopyPath(const std::string& path) { return path + ".import-backup"; }

bool FileSnapshot::LeftOver() const {
  for (const std::string& path : paths_) {
    if (std::filesystem::exists(CopyPath(path))) return true;
  }
  return false;
}

bool FileSnapshot::Take(std::string& why) {
  existed_.clear();
  for (const std::string& path : paths_) {
    const bool exists = std::filesystem::exists(path);
    existed_.push_back(exists);
    if (exists && !CopyFile(path, CopyPath(path), why)) {
      // Also removes the half-written copy that CopyFile leaves when it fails.
      Discard();
      return false;
    }
  }
  return true;
}

bool FileSnapshot::PutBack(std::string& why) {
  for (size_t i = 0; i < paths_.size(); ++i) {
    const std::string& path = paths_[i];
    if (!existed_[i]) {
      std::remove(path.c_str());
      continue;
    }
    // The rename replaces the changed file in one step and uses up the copy. A failure stops here:
    // earlier files are already restored, and the remaining copies stay.
    if (std::rename(CopyPath(path).c_str(), path.c_str()) != 0) {
      why = "cannot put " + CopyPath(path) + " back as " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void FileSnapshot::Discard() {
  for (const std::string& path : paths_) std::remove(CopyPath(path).c_str());
}

}  // namespace recfile
