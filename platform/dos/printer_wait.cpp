/*
 * Cuts a wait on a printer into slices so the user gets a say between them. Both waits take their
 * length from NextSliceMs and call KeepWaiting when a slice passes without result. After
 * construction only Progressed restarts the stall clock, so successive waits without progress
 * share one limit.
 */
#include "platform/dos/printer_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/dos/printer_wait_notice.h"

namespace dos {
namespace {

PrinterWaitHandler wait_handler = ShowPrinterWait;

}  // namespace

void SetPrinterWaitHandler(PrinterWaitHandler handler) { wait_handler = std::move(handler); }

PrinterWaiter::PrinterWaiter(std::string printer, int stall_ms)
    : printer_(std::move(printer)),
      stall_ms_(stall_ms),
      last_progress_(std::chrono::steady_clock::now()) {}

int PrinterWaiter::NextSliceMs() const {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - last_progress_)
                          .count();
  // With a limit of 1000 ms and 950 ms gone, 50 ms are left, and the slice is never longer than
  // that.
  const auto left = static_cast<int64_t>(stall_ms_) - waited;
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(left, kPrinterWaitSliceMs));
}

bool PrinterWaiter::KeepWaiting() {
  if (!asked_for_notice_) {
    // Set before the handler runs, so one that returns null is not called again after every slice.
    asked_for_notice_ = true;
    if (wait_handler) notice_ = wait_handler(printer_);
  }
  if (notice_ && !notice_->KeepWaiting()) gave_up_ = true;
  return !gave_up_;
}

PrinterWaiter::Result PrinterWaiter::WaitWritable(int fd) {
  while (true) {
    const int slice = NextSliceMs();
    if (slice == 0) return Result::TimedOut;
    pollfd ready{fd, POLLOUT, 0};
    const int result = poll(&ready, 1, slice);
    // EINTR goes round again with a fresh slice and without consulting the user.
    if (result > 0 || (result < 0 && errno != EINTR)) return Result::Ready;
    if (result == 0 && !KeepWaiting()) return Result::GaveUp;
  }
}

PrinterWaiter::Result PrinterWaiter::WaitExit(pid_t pid, ChildExit& exit) {
  while (true) {
    const int slice = NextSliceMs();
    if (slice == 0) return Result::TimedOut;
    if (std::optional<ChildExit> ended = WaitForChildWithin(pid, slice)) {
      exit = *ended;
      return Result::Ready;
    }
    if (!KeepWaiting()) return Result::GaveUp;
  }
}

}  // namespace dos
