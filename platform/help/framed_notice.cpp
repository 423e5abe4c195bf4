/*
 * Measures the text, opens a window of that size in the middle of the screen and paints frame,
 * title, lines and prompt once, all from the constructor. Hiding the cursor comes last and is
 * undone by the kept state when the box is destroyed.
 */
#include "platform/help/framed_notice.h"

#include <algorithm>

#include "platform/screen/screen.h"

namespace help {
namespace {

constexpr uint8_t kBoxAttr = screen::colour::Attr(screen::colour::White, screen::colour::Red);
constexpr uint8_t kPromptAttr = screen::colour::Attr(screen::colour::Yellow, screen::colour::Red);

screen::Rect CentredRect(const std::vector<std::string>& lines, std::string_view prompt) {
  size_t widest = prompt.size();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // Text starts at column 4, so frame and two blanks take three columns on either side.
  const int width = static_cast<int>(widest) + 6;
  // With three lines the text fills rows 3 to 5, the prompt row 7 and the bottom frame row 8.
  const int height = static_cast<int>(lines.size()) + 5;
  return screen::Rect{(screen::kRows - height) / 2 + 1, (screen::kColumns - width) / 2 + 1, height,
                      width};
}

}  // namespace

NoticeBox::NoticeBox(std::string_view title, const std::vector<std::string>& lines,
                     std::string_view prompt)
    : window_(CentredRect(lines, prompt)) {
  const int width = window_.width();
  const int height = window_.height();
  window_.Clear(kBoxAttr);
  window_.Box(screen::Rect{1, 1, height, width}, screen::BoxStyle::Double, kBoxAttr);
  const std::string framed = " " + std::string(title) + " ";
  window_.Write(1, (width - static_cast<int>(framed.size())) / 2 + 1, framed, kBoxAttr);
  for (size_t i = 0; i < lines.size(); ++i) {
    window_.Write(3 + static_cast<int>(i), 4, lines[i], kBoxAttr);
  }
  window_.Write(height - 1, 4, prompt, kPromptAttr);
  screen::Current().ShowCursor(false);
}

}  // namespace help
