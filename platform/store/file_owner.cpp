#include "platform/store/file_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/store/file_system.h"

namespace store {
namespace {

// Refusals that mean this user may not, or this file system cannot, keep the change: the file
// keeps the owner and modes it was made with, as before.
bool Unkept(int os_error) {
  return os_error == EPERM || os_error == ENOTSUP || os_error == EOPNOTSUPP || os_error == EINVAL ||
         os_error == EROFS;
}

Status Failed(const std::string& made, int os_error) {
  return Status(platform::error::kAccessDenied, made, os_error)
      .WithDetail("cannot give it the owner and modes of the data file");
}

}  // namespace

Status MatchOwnerAndMode(int fd, const std::string& made, const std::string& reference) {
  FileSystem& files = Files();
  struct stat like;
  struct stat now;
  if (files.StatName(reference, &like) != 0 || !S_ISREG(like.st_mode)) return Status();
  if (files.Stat(fd, &now) != 0) return Failed(made, errno);
  if (::geteuid() == 0) {
    if ((now.st_uid != like.st_uid || now.st_gid != like.st_gid) &&
        files.ChangeOwner(fd, like.st_uid, like.st_gid) != 0 && !Unkept(errno)) {
      return Failed(made, errno);
    }
  } else if (now.st_gid != like.st_gid &&
             files.ChangeOwner(fd, static_cast<uid_t>(-1), like.st_gid) != 0 && !Unkept(errno)) {
    return Failed(made, errno);
  }
  // After the owner: a change of owner clears some mode bits. Only the permission bits are
  // taken; a set-user or set-group bit never comes along.
  const mode_t mode = like.st_mode & 0777;
  if ((now.st_mode & 07777) != mode && files.ChangeMode(fd, mode) != 0 && !Unkept(errno)) {
    return Failed(made, errno);
  }
  return Status();
}

}  // namespace store
