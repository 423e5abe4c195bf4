#include "platform/files/named_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/files/whole_file.h"

namespace files {
namespace {

using Way = OutputPlace::Way;

constexpr int kMostLinksFollowed = 40;  // as the system's own limit

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Reason(int error) { return std::strerror(error); }

// The links of name followed one by one to the file at their end (which need not exist yet,
// as cp creates the file a dangling link leads to). A link into /proc (/dev/stdout and its
// kind) leads to an open file, not a name: such a name is written directly.
OutputPlace FollowLinks(const std::string& name) {
  std::string current = name;
  for (int hops = 0; hops <= kMostLinksFollowed; ++hops) {
    if (current.rfind("/proc/", 0) == 0) return {Way::kDirect, name, 0};
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return {Way::kReplace, current, 0};
      return {Way::kRefused, name, errno};
    }
    if (!S_ISLNK(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) return {Way::kRefused, name, EISDIR};
      return {S_ISREG(info.st_mode) ? Way::kReplace : Way::kDirect,
              S_ISREG(info.st_mode) ? current : name, 0};
    }
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return {Way::kRefused, name, errno};
    if (static_cast<std::size_t>(length) >= target.size())
      return {Way::kRefused, name, ENAMETOOLONG};
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) return {Way::kRefused, name, ENOENT};
    if (target[0] != '/') {
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return {Way::kRefused, name, ELOOP};
}

std::string WriteToStream(std::ostream& out, std::string_view bytes) {
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return out ? std::string() : std::string("standard output cannot be written");
}

std::string WriteDirectly(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat info {};
  int error = fstat(fd, &info) != 0 ? errno : 0;
  // A regular file reached through /proc gets the new content alone, as a redirection would.
  if (error == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) error = errno;
  if (error == 0) error = WriteAll(fd, bytes);
  if (close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  return error == 0 ? std::string() : Reason(error);
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The owner, group and mode of the file replaced go onto its successor: the owner as far as the
// system allows (root may give any, others only their own groups), the mode always, after the
// owner (a change of owner clears the set-id bits).
int TakeOwnerAndMode(int fd, const struct stat* old) {
  if (old == nullptr) return fchmod(fd, 0666 & ~CurrentUmask()) == 0 ? 0 : errno;
  if (fchown(fd, old->st_uid, old->st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  return fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
}

std::string Replace(const std::string& path, std::string_view bytes) {
  struct stat old {};
  const bool existed = stat(path.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) return Reason(errno);
  // Made private to us first: the old file's mode, or the usual one, goes on below.
  std::string temporary;
  const int fd = CreateBeside(path, 0600, temporary);
  if (fd < 0) return Reason(errno);
  int error = TakeOwnerAndMode(fd, existed ? &old : nullptr);
  if (error == 0) error = WriteAll(fd, bytes);
  const int closed = SyncAndClose(fd);
  if (error == 0) error = closed;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Reason(error);
  }
  SyncFolderOf(path);
  return std::string();
}

}  // namespace

OutputPlace PlaceOfNamedOutput(const std::string& name, bool dash_is_standard_output) {
  if (name.empty()) return {Way::kRefused, name, ENOENT};
  if (name == "-" && dash_is_standard_output) return {Way::kStandardOutput, name, 0};
  struct stat info {};
  if (stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {Way::kRefused, name, EISDIR};
    if (!S_ISREG(info.st_mode)) return {Way::kDirect, name, 0};
    // The file standard output already writes (-o /dev/stdout >> log): through it, so that
    // what the shell set up (appending, say) holds.
    struct stat standard {};
    if (dash_is_standard_output && fstat(STDOUT_FILENO, &standard) == 0 &&
        SameFile(info, standard)) {
      return {Way::kStandardOutput, name, 0};
    }
  } else if (errno != ENOENT) {
    return {Way::kRefused, name, errno};
  }
  return FollowLinks(name);
}

std::string WriteNamedOutput(const std::string& name, std::string_view bytes,
                             std::ostream* standard_output) {
  const OutputPlace place = PlaceOfNamedOutput(name, standard_output != nullptr);
  switch (place.way) {
    case Way::kStandardOutput:
      return WriteToStream(*standard_output, bytes);
    case Way::kDirect:
      return WriteDirectly(place.path, bytes);
    case Way::kReplace:
      return Replace(place.path, bytes);
    case Way::kRefused:
      break;
  }
  return Reason(place.error);
}

}  // namespace files
