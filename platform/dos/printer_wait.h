// The waits of one delivery to a printer: in short slices, so the printer-wait notice can show
// after the first one and the user can give up between them; a printer that takes nothing for
// the stall limit fails the delivery. The notice closes when the waiter goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/dos/child_process.h"
#include "platform/dos/printer.h"

namespace dos {

class PrinterWaiter {
 public:
  enum class Result { Ready, TimedOut, GaveUp };

  PrinterWaiter(std::string printer, int stall_ms);
  PrinterWaiter(const PrinterWaiter&) = delete;
  PrinterWaiter& operator=(const PrinterWaiter&) = delete;

  // Until fd takes bytes (or reports an error, which the next write shows).
  Result WaitWritable(int fd);
  // Until the child ends; its exit in exit when Ready.
  Result WaitExit(pid_t pid, ChildExit& exit);
  // The printer took bytes: the stall limit counts from now.
  void Progressed() { last_progress_ = std::chrono::steady_clock::now(); }
  // True once the user gave up.
  bool GaveUp() const { return gave_up_; }

 private:
  int NextSliceMs() const;  // 0 when the stall limit is reached
  bool KeepWaiting();

  std::string printer_;
  int stall_ms_;
  std::chrono::steady_clock::time_point last_progress_;
  std::unique_ptr<PrinterWaitNotice> notice_;
  bool asked_for_notice_ = false;
  bool gave_up_ = false;
};

}  // namespace dos
