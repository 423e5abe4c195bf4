#include "station/change_watch.h"

#include <signal.h>

#include <map>

#include "platform/store/file_system.h"

namespace soak {
namespace {

constexpr uint32_t kChangingFlag = 1;  // bit 0 of the data header's flags, at offset 32

class WatchingFiles final : public store::FileSystem {
 public:
  explicit WatchingFiles(ChangeControl* control)
      : system_(store::SystemFileSystem()), control_(control) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    int fd = system_.Open(path, flags, mode);
    if (fd >= 0) data_files_[fd] = path.size() > 4 && path.compare(path.size() - 4, 4, ".DAT") == 0;
    return fd;
  }
  int Close(int fd) override {
    data_files_.erase(fd);
    marked_.erase(fd);
    return system_.Close(fd);
  }
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override {
    return system_.ReadAt(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    StopWhenAsked();
    ssize_t n = system_.WriteAt(fd, data, size, offset);
    if (n >= 36 && offset == 0 && data_files_[fd]) {
      const auto* header = static_cast<const uint8_t*>(data);
      marked_[fd] = (header[32] & kChangingFlag) != 0;
      bool inside = false;
      for (const auto& [file, mark] : marked_) inside = inside || mark;
      control_->inside_a_change = inside ? 1 : 0;
    }
    return n;
  }
  int Truncate(int fd, off_t size) override {
    StopWhenAsked();
    return system_.Truncate(fd, size);
  }
  int Sync(int fd) override {
    StopWhenAsked();
    return system_.Sync(fd);
  }
  int Stat(int fd, struct stat* info) override { return system_.Stat(fd, info); }
  int StatName(const std::string& path, struct stat* info) override {
    return system_.StatName(path, info);
  }
  int Lock(int fd, int command, struct flock* lock) override {
    return system_.Lock(fd, command, lock);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return system_.Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    return system_.Link(from, to);
  }
  int Unlink(const std::string& path) override { return system_.Unlink(path); }
  int SyncFolder(const std::string& folder) override { return system_.SyncFolder(folder); }

 private:
  void StopWhenAsked() {
    if (control_->stop_inside_a_change && control_->inside_a_change) {
      control_->stop_inside_a_change = 0;
      control_->stopped_inside = 1;
      ::raise(SIGSTOP);  // the soak kills it here
    }
  }

  store::FileSystem& system_;
  ChangeControl* control_;
  std::map<int, bool> data_files_;
  std::map<int, bool> marked_;  // data files whose header was last written with the mark
};

}  // namespace

void WatchChanges(ChangeControl* control) {
  static WatchingFiles* files = nullptr;
  if (files || !control) return;
  files = new WatchingFiles(control);  // for the life of the process
  store::SetFileSystem(files);
}

}  // namespace soak
