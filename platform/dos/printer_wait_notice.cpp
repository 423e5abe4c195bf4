/*
 * Shows a boxed notice for as long as its object lives and, each time it is polled, works through
 * the waiting keys to see whether one is Esc.
 */
#include "platform/dos/printer_wait_notice.h"

#include <vector>

#include "platform/help/framed_notice.h"
#include "platform/help/help_file.h"
#include "platform/input/input.h"

namespace dos {
namespace {

constexpr size_t kTextWidth = 66;

class PrinterWaitBox : public PrinterWaitNotice {
 public:
  explicit PrinterWaitBox(const std::string& printer)
      : box_(kPrinterWaitTitle,
             help::WrapLines({std::string(kPrinterWaitText), printer}, kTextWidth),
             kPrinterWaitPrompt) {}

  bool KeepWaiting() override {
    // Asks for a key only when one is waiting, so a poll without keys returns at once; keys behind
    // an Esc stay unread.
    while (input::KeyWaiting()) {
      if (input::AskKey() == key::Esc) return false;
    }
    return true;
  }

 private:
  help::NoticeBox box_;
};

}  // namespace

std::unique_ptr<PrinterWaitNotice> ShowPrinterWait(const std::string& printer) {
  if (!input::AttachedBackend()) return nullptr;
  return std::make_unique<PrinterWaitBox>(printer);
}

}  // namespace dos
