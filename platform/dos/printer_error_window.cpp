#include "platform/dos/printer_error_window.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/help/help_file.h"
#include "platform/help/kept_screen_state.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace dos {
namespace {

constexpr size_t kMessageWidth = 66;
constexpr uint8_t kWindowAttr = screen::colour::Attr(screen::colour::White, screen::colour::Red);
constexpr uint8_t kChoiceAttr = screen::colour::Attr(screen::colour::Yellow, screen::colour::Red);

std::optional<PrinterErrorChoice> ChoiceFor(int pressed) {
  switch (pressed) {
    case 'R':
    case 'r':
    case key::Enter:
      return PrinterErrorChoice::Retry;
    case 'I':
    case 'i':
      return PrinterErrorChoice::Ignore;
    case 'F':
    case 'f':
    case key::Esc:
      return PrinterErrorChoice::Fail;
    default:
      return std::nullopt;
  }
}

}  // namespace

PrinterErrorChoice AskPrinterError(const std::string& message) {
  if (!input::AttachedBackend()) return PrinterErrorChoice::Fail;
  help::KeptScreenState kept;
  std::vector<std::string> lines = help::WrapLines({message}, kMessageWidth);
  size_t widest = kPrinterErrorChoices.size();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest) + 6;
  const int height = static_cast<int>(lines.size()) + 5;
  const int row = (screen::kRows - height) / 2 + 1;
  const int column = (screen::kColumns - width) / 2 + 1;

  screen::Window window(screen::Rect{row, column, height, width});
  window.Clear(kWindowAttr);
  window.Box(screen::Rect{1, 1, height, width}, screen::BoxStyle::Double, kWindowAttr);
  std::string title = " " + std::string(kPrinterErrorTitle) + " ";
  window.Write(1, (width - static_cast<int>(title.size())) / 2 + 1, title, kWindowAttr);
  for (size_t i = 0; i < lines.size(); ++i) {
    window.Write(3 + static_cast<int>(i), 4, lines[i], kWindowAttr);
  }
  window.Write(height - 1, 4, kPrinterErrorChoices, kChoiceAttr);
  screen::Current().ShowCursor(false);
  while (true) {
    if (std::optional<PrinterErrorChoice> choice = ChoiceFor(input::AskKey())) return *choice;
  }
}

}  // namespace dos
