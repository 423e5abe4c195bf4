// Another station's send lock on the parameter file, taken through an open of its own, as a
// second station printing from the same folder holds it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "deckrun/report_sender.h"

namespace deckrun::testing {

class OtherStationLock {
 public:
  explicit OtherStationLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSendLockOffset;
    lock.l_len = 1;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~OtherStationLock() { Release(); }
  OtherStationLock(const OtherStationLock&) = delete;
  OtherStationLock& operator=(const OtherStationLock&) = delete;

  // The other station's run has ended: its lock goes with its descriptor.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace deckrun::testing
