/*
 * Formats a status as one line, leaving out file, detail or system error where it is not set;
 * success is just 0.
 */
#include "platform/store/status.h"

#include <cstring>

namespace store {

std::string Status::ToString() const {
  if (ok()) return "0";
  std::string out = std::to_string(code_) + " " + std::string(text());
  std::string extra = file_;
  if (!detail_.empty()) extra += (extra.empty() ? "" : ": ") + detail_;
  if (os_error_ != 0) extra += (extra.empty() ? "" : ": ") + std::string(std::strerror(os_error_));
  if (!extra.empty()) out += " (" + extra + ")";
  return out;
}

}  // namespace store
