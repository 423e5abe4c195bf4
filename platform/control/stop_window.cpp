#include "platform/control/stop_window.h"

#include <algorithm>

#include "platform/control/program_control.h"
#include "platform/help/help_file.h"
#include "platform/help/kept_screen_state.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace control {
namespace {

constexpr size_t kMessageWidth = 70;
constexpr uint8_t kWindowAttr = screen::colour::Attr(screen::colour::White, screen::colour::Red);
constexpr uint8_t kPromptAttr = screen::colour::Attr(screen::colour::Yellow, screen::colour::Red);

}  // namespace

std::vector<std::string> StopMessageLines(std::string_view message) {
  return help::WrapLines({"'" + std::string(message) + "'"}, kMessageWidth);
}

void Stop(std::string_view message) {
  help::KeptScreenState kept;
  std::vector<std::string> lines = StopMessageLines(message);
  size_t widest = kStopPrompt.size();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest) + 6;
  const int height = static_cast<int>(lines.size()) + 5;
  const int row = (screen::kRows - height) / 2 + 1;
  const int column = (screen::kColumns - width) / 2 + 1;

  screen::Window window(screen::Rect{row, column, height, width});
  window.Clear(kWindowAttr);
  window.Box(screen::Rect{1, 1, height, width}, screen::BoxStyle::Double, kWindowAttr);
  std::string title = " " + std::string(kStopTitle) + " ";
  window.Write(1, (width - static_cast<int>(title.size())) / 2 + 1, title, kWindowAttr);
  for (size_t i = 0; i < lines.size(); ++i) {
    window.Write(3 + static_cast<int>(i), 4, lines[i], kWindowAttr);
  }
  window.Write(height - 1, 4, kStopPrompt, kPromptAttr);
  screen::Current().ShowCursor(false);

  while (true) {
    int pressed = input::AskKey();
    if (pressed == key::Esc) EndProgram(kStopExitCode);
    if (pressed == key::Enter) return;
  }
}

}  // namespace control
