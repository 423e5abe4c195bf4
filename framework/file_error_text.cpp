/*
 * Builds the wording for a store error, adding a bracketed file and user to an access refusal
 * alone; other errors keep just their own text.
 */
#include "framework/file_error_text.h"

#include <pwd.h>
#include <unistd.h>

namespace framework {

std::string CurrentUserName() {
  // The effective user id is the one file permissions are checked against, not the login id.
  const uid_t uid = ::geteuid();
  if (const struct passwd* entry = ::getpwuid(uid); entry && entry->pw_name) return entry->pw_name;
  return "uid " + std::to_string(uid);
}

std::string AccessRefusalDetail(const store::Status& status, std::string_view file_path) {
  if (status.code() != platform::error::kAccessDenied) return "";
  const std::string file = status.file().empty() ? std::string(file_path) : status.file();
  return " (" + file + ", user " + CurrentUserName() + ")";
}

std::string FileErrorText(const store::Status& status, std::string_view file_path) {
  return std::string(status.text()) + AccessRefusalDetail(status, file_path);
}

}  // namespace framework
