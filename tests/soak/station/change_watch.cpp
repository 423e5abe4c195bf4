/*
 * Passes file calls on to the next file system, results unchanged, while header writes to data
 * files update the shared flag. Writes, truncates and syncs first check for a requested stop. The
 * flag reflects headers already written, so a stop falls after the mark went out and before the
 * call in hand.
 */
#include "station/change_watch.h"

#include <signal.h>

#include <map>

#include "platform/store/file_system.h"

namespace soak {
namespace {

constexpr uint32_t kChangingFlag = 1;  // bit 0 of the data header's flags, at offset 32

class WatchingFiles final : public store::ForwardingFileSystem {
 public:
  explicit WatchingFiles(ChangeControl* control) : control_(control) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    int fd = next().Open(path, flags, mode);
    if (fd >= 0) data_files_[fd] = path.size() > 4 && path.compare(path.size() - 4, 4, ".DAT") == 0;
    return fd;
  }
  int Close(int fd) override {
    // Forgotten before the close, because the system may give the same number to the next file
    // opened.
    data_files_.erase(fd);
    marked_.erase(fd);
    return next().Close(fd);
  }
  ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override {
    StopWhenAsked();
    ssize_t n = next().WriteAt(fd, data, size, offset);
    // A failed or short write leaves the last known mark standing.
    if (n >= 36 && offset == 0 && data_files_[fd]) {
      const auto* header = static_cast<const uint8_t*>(data);
      marked_[fd] = (header[32] & kChangingFlag) != 0;
      bool inside = false;
      // With two files marked, clearing one still counts as inside a change.
      for (const auto& [file, mark] : marked_) inside = inside || mark;
      control_->inside_a_change = inside ? 1 : 0;
    }
    return n;
  }
  int Truncate(int fd, off_t size) override {
    StopWhenAsked();
    return next().Truncate(fd, size);
  }
  int Sync(int fd) override {
    StopWhenAsked();
    return next().Sync(fd);
  }

 private:
  void StopWhenAsked() {
    if (control_->stop_inside_a_change && control_->inside_a_change) {
      // Cleared before stopping, so one request stops the station once.
      control_->stop_inside_a_change = 0;
      control_->stopped_inside = 1;
      ::raise(SIGSTOP);  // the soak kills it here
    }
  }

  ChangeControl* control_;
  std::map<int, bool> data_files_;
  std::map<int, bool> marked_;  // data files whose header was last written with the mark
};

}  // namespace

void WatchChanges(ChangeControl* control) {
  static WatchingFiles* files = nullptr;
  // Without a control page the file system stays as it was.
  if (files || !control) return;
  files = new WatchingFiles(control);  // for the life of the process
  store::SetFileSystem(files);
}

}  // namespace soak
