// The run lock: one report runtime at a time per folder, for exactly as long as the runtime runs.
//
// The lock is held on a file of its own ("RWRUN.LCK", never written, never taken away) through a
// descriptor that the runtime gets as well (RunProgramCommand's kept_open). It is an
// open-file-description lock, so it lasts while any process keeps that descriptor: a station
// killed while its runtime runs leaves it held by the runtime, and a runtime that deletes the
// parameter file cannot let a second one start. A file system that refuses those locks gets a
// whole-file flock, which lives with the descriptor in the same way.
#pragma once

#include <string>
#include <string_view>

namespace deckrun {

inline constexpr std::string_view kRunLockFileName = "RWRUN.LCK";

class RunLock {
 public:
  // folder: where the report files are written ("" = the working folder).
  explicit RunLock(const std::string& folder);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // 0 when the lock is this station's; EAGAIN while another station's runtime keeps it (try
  // again later); else the errno of what failed (ELOOP: a symbolic link in the file's place,
  // EINVAL: something else than a plain file there).
  int TryTake();

  // The descriptor the runtime must keep open, -1 while the lock is not taken.
  int fd() const { return taken_ ? fd_ : -1; }

 private:
  int Open();
  int Lock();
  bool StillTheFileNamed() const;
  void Close();

  std::string path_;
  int fd_ = -1;
  bool taken_ = false;
  bool use_ofd_ = true;
};

}  // namespace deckrun
