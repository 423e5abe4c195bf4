/*
 * Turns a failed store status into words a person can act on. CauseOf maps the operating-system
 * error to a short cause and a piece of advice, and both the long and the short text start from
 * that lookup. When it finds nothing they fall back to the status's own text, so an unlisted error
 * still gets a message.
 */
#include "framework/file_failure_text.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace framework {
namespace {

struct Cause {
  std::string_view what;    // short: fits a form's message line
  std::string_view advice;  // what the volunteer can do about it
};

// An empty result means the error has no plain wording here; HasPlainCause reports just that, so a
// new case changes its answer as well as both texts.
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
    // Names someone put in the shared folder where the record files are.
    case EMLINK:
      return Cause{"File has a second name",
                   "it is hard-linked elsewhere; put a copy of it here instead of a link"};
    case ELOOP:
      return Cause{"Name is a symbolic link",
                   "put the file itself in the folder instead of a link to it"};
    case EISDIR:
      return Cause{"Name is a folder", "move the folder away from the data folder"};
    case EEXIST:
      return Cause{"Temporary names taken",
                   "remove the files named like it from the folder, then try again"};
    default:
      return std::nullopt;
  }
}

// The file's name without its folder: what fits a short line.
std::string_view BaseName(std::string_view path) {
  // A path that ends in a slash gives an empty name, and ShortFileFailureText then shows the cause
  // alone.
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPermission(int os_error) { return os_error == EACCES || os_error == EPERM; }

// A change that failed but could not be taken back: "try again" would make a second copy.
constexpr std::string_view kMayBeOnFile =
    "the change may be on file after all; once the disk is mended, look for it before you type "
    "it again";

}  // namespace

// Asks for the effective user id, the one the system checks permissions against. The entry from
// getpwuid lies in storage a later call may overwrite, so the name is copied into the returned
// string at once.
std::string CurrentUserName() {
  const uid_t uid = ::geteuid();
  if (const struct passwd* entry = ::getpwuid(uid); entry && entry->pw_name) return entry->pw_name;
  return "uid " + std::to_string(uid);
}

bool HasPlainCause(const store::Status& status) {
  return !status.ok() && CauseOf(status.os_error()).has_value();
}

std::string FileFailureText(const store::Status& status, std::string_view where) {
  std::optional<Cause> cause = status.ok() ? std::nullopt : CauseOf(status.os_error());
  if (!cause) {
    std::string text(status.text());
    // Only this branch uses where; a known cause is told by the file's name instead.
    if (!where.empty()) text += " in " + std::string(where);
    if (status.code() == platform::error::kAccessDenied) {
      // Without a file name the brackets hold just the user, as in " (user anna)".
      text += " (" + (status.file().empty() ? std::string() : status.file() + ", ") + "user " +
              CurrentUserName() + ")";
    }
    if (status.may_be_on_file()) text += ": " + std::string(kMayBeOnFile);
    return text;
  }
  std::string text(cause->what);
  std::string about = status.file();
  if (IsPermission(status.os_error())) {
    about += (about.empty() ? "" : ", ") + std::string("user ") + CurrentUserName();
  }
  if (!about.empty()) text += " (" + about + ")";
  // The warning replaces the advice rather than following it, because most advice ends in "then
  // try again".
  return text + ": " + std::string(status.may_be_on_file() ? kMayBeOnFile : cause->advice);
}

std::string ShortFileFailureText(const store::Status& status, std::size_t width) {
  std::optional<Cause> cause = status.ok() ? std::nullopt : CauseOf(status.os_error());
  std::string text(cause ? cause->what : status.text());
  std::string_view file = BaseName(status.file());
  // The 2 is for the ": " between them. In 30 columns "The disk is full" (16) and "TAPES.DAT" (9)
  // need 27 and fit; "File has a second name" (22) would need 33, so the name is left out whole.
  if (cause && !file.empty() && text.size() + 2 + file.size() <= width) {
    text += ": " + std::string(file);
  }
  // Cuts only a text without a file name, since a name was added only if it fitted; a shorter text
  // is not padded.
  if (text.size() > width) text.resize(width);
  return text;
}

}  // namespace framework
