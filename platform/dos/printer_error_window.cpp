/*
 * Maps a key press to one of four choices and keeps a boxed message up until such a key arrives;
 * with no input backend attached it answers Fail before any box is built.
 */
#include "platform/dos/printer_error_window.h"

#include <optional>
#include <vector>

#include "platform/help/framed_notice.h"
#include "platform/help/help_file.h"
#include "platform/input/input.h"

namespace dos {
namespace {

constexpr size_t kMessageWidth = 66;

// nullopt makes the loop in AskPrinterError read another key, so a new choice needs both a case
// here and its letter in kPrinterErrorChoices.
std::optional<PrinterErrorChoice> ChoiceFor(int pressed) {
  switch (pressed) {
    case 'A':
    case 'a':
    case key::Esc:
      return PrinterErrorChoice::Abort;
    case 'R':
    case 'r':
    case key::Enter:
      return PrinterErrorChoice::Retry;
    case 'I':
    case 'i':
      return PrinterErrorChoice::Ignore;
    case 'F':
    case 'f':
      return PrinterErrorChoice::Fail;
    default:
      return std::nullopt;
  }
}

}  // namespace

PrinterErrorChoice AskPrinterError(const std::string& message) {
  if (!input::AttachedBackend()) return PrinterErrorChoice::Fail;
  help::NoticeBox box(kPrinterErrorTitle, help::WrapLines({message}, kMessageWidth),
                      kPrinterErrorChoices);
  while (true) {
    if (std::optional<PrinterErrorChoice> choice = ChoiceFor(input::AskKey())) return *choice;
  }
}

}  // namespace dos
