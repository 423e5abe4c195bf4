#include "framework/file_failure_text.h"

#include <cerrno>
#include <optional>

namespace framework {
namespace {

struct Cause {
  std::string_view what;    // short: fits a form's message line
  std::string_view advice;  // what the volunteer can do about it
};

std::optional<Cause> CauseOf(int os_error) {
  switch (os_error) {
    case ENOSPC:
      return Cause{"The disk is full", "make room on the disk, then try again"};
    case EDQUOT:
      return Cause{"Disk quota used up",
                   "remove files you no longer need or ask for a larger quota, then try again"};
    case EFBIG:
      return Cause{"File too big", "the file has reached the largest size this disk allows"};
    case EIO:
      return Cause{"The disk failed",
                   "the disk or the network could not read or write; check them, then try again"};
    case EROFS:
      return Cause{"The disk is read-only", "use a folder on a disk that can be written"};
    case EACCES:
    case EPERM:
      return Cause{"No permission", "ask for permission to write in the folder, then try again"};
    default:
      return std::nullopt;
  }
}

// The file's name without its folder: what fits a short line.
std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HasPlainCause(const store::Status& status) {
  return !status.ok() && CauseOf(status.os_error()).has_value();
}

std::string FileFailureText(const store::Status& status, std::string_view where) {
  std::optional<Cause> cause = status.ok() ? std::nullopt : CauseOf(status.os_error());
  if (!cause) {
    std::string text(status.text());
    if (!where.empty()) text += " in " + std::string(where);
    return text;
  }
  std::string text(cause->what);
  if (!status.file().empty()) text += " (" + status.file() + ")";
  return text + ": " + std::string(cause->advice);
}

std::string ShortFileFailureText(const store::Status& status, std::size_t width) {
  std::optional<Cause> cause = status.ok() ? std::nullopt : CauseOf(status.os_error());
  std::string text(cause ? cause->what : status.text());
  std::string_view file = BaseName(status.file());
  if (cause && !file.empty() && text.size() + 2 + file.size() <= width) {
    text += ": " + std::string(file);
  }
  if (text.size() > width) text.resize(width);
  return text;
}

}  // namespace framework
