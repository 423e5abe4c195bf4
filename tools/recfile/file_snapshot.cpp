#include "tools/recfile/file_snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/store/os_file.h"

namespace recfile {
namespace {

std::string Reason(const store::Status& status) {
  return status.os_error() != 0 ? std::strerror(status.os_error()) : std::string(status.text());
}

// Copies from to to, flushed to the disk before it has its name, with the owner and modes of
// the data file like. Written aside and renamed into place, so a name planted there (a link to
// a file elsewhere) is replaced, never written through.
bool CopyFile(const std::string& from, const std::string& to, const std::string& like,
              std::string& why) {
  store::OsFile in;
  store::Status status = in.OpenReadOnly(from);
  if (!status.ok()) {
    why = "cannot read " + from + ": " + Reason(status);
    return false;
  }
  store::OsFile out;
  std::string aside;
  status = store::CreateAside(to, out, &aside);  // aside stays "" unless made
  if (status.ok()) status = out.MatchOwnerAndMode(like);
  std::vector<char> buffer(1 << 16);
  for (uint64_t at = 0; status.ok();) {
    size_t got = 0;
    store::Status read = in.ReadAt(at, buffer.data(), buffer.size(), &got);
    if (!read.ok()) {
      why = "cannot read " + from + ": " + Reason(read);
      out.Close();
      store::RemoveFile(aside);
      return false;
    }
    if (got == 0) break;
    status = out.WriteAt(at, buffer.data(), got);
    at += got;
  }
  if (status.ok()) status = out.Sync();
  out.Close();
  if (status.ok()) status = store::RenameFile(aside, to);
  if (!status.ok()) {
    if (!aside.empty()) store::RemoveFile(aside);
    why = "cannot write " + to + ": " + Reason(status);
    return false;
  }
  return true;
}

}  // namespace

std::string FileSnapshot::CopyPath(const std::string& path) { return path + ".import-backup"; }

std::string FileSnapshot::LeftOver() const {
  for (const std::string& path : paths_) {
    if (store::FileExists(CopyPath(path))) return CopyPath(path);
  }
  return "";
}

bool FileSnapshot::Take(std::string& why) {
  existed_.clear();
  for (const std::string& path : paths_) {
    const bool exists = store::FileExists(path);
    existed_.push_back(exists);
    if (exists && !CopyFile(path, CopyPath(path), paths_.front(), why)) {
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
