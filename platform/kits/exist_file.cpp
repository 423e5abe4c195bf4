#include <filesystem>
#include <string>

#include "platform/kits/mouse_trap.h"
#include "platform/text/letter_case.h"

namespace kits {

int MarkerFileExists(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return 0;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path{std::string(name)};
  if (fs::exists(path, error)) return 1;
  // The same name in another letter case, in the folder the name points into.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (text::SameIgnoringCase(it->path().filename().string(), wanted)) return 1;
  }
  return 0;
}

}  // namespace kits
