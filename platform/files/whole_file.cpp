/*
 * Creates a temporary file beside its target, fills it, and flushes the file and later its folder.
 * Replace calls CreateBeside, WriteAll and SyncAndClose before its rename and SyncFolderOf after
 * it, so the content is flushed before the final name leads to it.
 */
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace files {
namespace {

constexpr int kMostNamesTried = 64;

// Keeps the slash so that a name can be appended directly: "a/b" gives "a/", "/b" gives "/", and
// "b" gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that takes nothing would be repeated forever.
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int CreateBeside(const std::string& path, mode_t mode, std::string& temporary) {
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string start = FolderOf(path) + "." + NameOf(path) + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < kMostNamesTried; ++attempt) {
    temporary = start + "-" + std::to_string(random() % 1000000);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a taken name is worth another try; any other failure returns with errno as open left
    // it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int SyncAndClose(int fd) {
  int error = 0;
  if (fsync(fd) != 0 && errno != EINVAL) error = errno;
  // After a close interrupted by a signal the descriptor is gone all the same (Linux).
  if (close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  return error;
}

void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  // An empty folder means path has no slash, so its name lies in the working directory.
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace files
