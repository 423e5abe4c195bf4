// The one result type of the record store: the platform error code and text of the operation,
// the file it concerned and, for diagnosis, the operating-system error behind it. No exception
// crosses the store's interface.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/store/error_code.h"

namespace store {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  Status(int code, std::string file, int os_error = 0)
      : code_(code), file_(std::move(file)), os_error_(os_error) {}

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  // The platform's text for the code ("" on success).
  std::string_view text() const { return platform::ErrorText(code_); }
  const std::string& file() const { return file_; }
  int os_error() const { return os_error_; }
  // "46 KEY FILE MUST BE REBUILT (TAPES.DATEK1.KEY: entry count 7, data file 8)" style line for
  // logs and the recfile tool.
  std::string ToString() const;
  // Extra words for diagnosis, kept out of the text the programs show.
  const std::string& detail() const { return detail_; }
  Status& WithDetail(std::string detail) {
    detail_ = std::move(detail);
    return *this;
  }
  // A failed change whose undo failed too (the disk failed for good): the change may come back
  // from the journal or the data file at the next open, so it must not be told as not saved.
  bool may_be_on_file() const { return may_be_on_file_; }
  Status& MayBeOnFile() {
    may_be_on_file_ = true;
    return *this;
  }
  // The same failure told of the file the user knows: a file written aside under a temporary
  // name and then renamed is reported by its real name, with the temporary one kept for diagnosis.
  [[nodiscard]] Status NamingFile(const std::string& file) const {
    if (ok() || file_ == file) return *this;
    Status named(code_, file, os_error_);
    named.may_be_on_file_ = may_be_on_file_;
    named.detail_ = detail_.empty() ? "writing " + file_ : detail_ + "; writing " + file_;
    return named;
  }

 private:
  int code_ = 0;
  std::string file_;
  int os_error_ = 0;
  std::string detail_;
  bool may_be_on_file_ = false;
};

// A value together with the status of the call that produced it; the value is meaningful only
// when status.ok().
template <typename T>
struct [[nodiscard]] Result {
  Status status;
  T value{};
  bool ok() const { return status.ok(); }
};

}  // namespace store
