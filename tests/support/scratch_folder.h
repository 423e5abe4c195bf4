// A fresh folder of a test's own, removed with everything in it when the object goes; with
// helpers to write and read its files byte for byte. The one place tests, benchmarks and fuzz
// targets get such a folder from, so all of them honour TMPDIR.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace test_support {

// Where scratch folders go unless a caller names another parent: TMPDIR when it is set, else
// the system's temporary folder.
inline std::string TemporaryFolder() { return std::filesystem::temp_directory_path().string(); }

// The whole file, byte for byte ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class ScratchFolder {
 public:
  // The folder is named prefix-XXXXXX, so a folder left by a killed run shows whose it was. It
  // is made in parent: the temporary folder, or another for a test that needs its files on a
  // particular file system (one in memory, say).
  explicit ScratchFolder(const std::string& prefix = "test",
                         const std::string& parent = TemporaryFolder()) {
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    // Without its folder a test would write wherever an empty path leads: it cannot go on.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror(("mkdtemp " + pattern).c_str());
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    if (keep_if_ != nullptr && keep_if_()) {
      std::fprintf(stderr, "files kept in %s\n", path_.c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Leaves the folder in place if, when the object goes, keep_if says so (a test that failed,
  // say): for whoever looks into it.
  void KeepIf(bool (*keep_if)()) { keep_if_ = keep_if; }

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return ReadWholeFile(File(name)); }
  bool Exists(const std::string& name) const { return FileExists(File(name)); }

  // A folder inside this one (and any missing between), by its path.
  std::string Subfolder(const std::string& name) const {
    std::filesystem::create_directories(File(name));
    return File(name);
  }
  // An executable shell script of the given lines, by its path: a stand-in for a command.
  std::string Script(const std::string& name, const std::string& body) const {
    Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(File(name).c_str(), 0755);
    return File(name);
  }

 private:
  std::string path_;
  bool (*keep_if_)() = nullptr;
};

// A scratch folder the test runs inside: the working directory while the object lives, and the
// one before it again once it goes (before the folder is removed).
class WorkingFolder : public ScratchFolder {
 public:
  explicit WorkingFolder(const std::string& prefix = "test")
      : ScratchFolder(prefix), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace test_support
