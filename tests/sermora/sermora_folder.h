// A fresh working folder for one test: the test runs inside it and it is removed afterwards, so
// record files and printer output never meet another test's.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

namespace sermora_test {

class WorkingFolder {
 public:
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return folder_.File(name); }
  bool Exists(const std::string& name) const { return folder_.Exists(name); }
  std::string Read(const std::string& name) const { return folder_.Read(name); }

 private:
  test_support::WorkingFolder folder_{"sermora-test"};
  std::filesystem::path path_ = folder_.path();
};

}  // namespace sermora_test
