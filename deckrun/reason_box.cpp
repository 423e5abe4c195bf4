/*
 * Breaks a message into lines that fit the box, then builds a window around them, one row for each
 * line, and holds it open until a key or click comes. The box's height follows from the wrapped
 * text, so wrapping has to come first.
 */
#include "deckrun/reason_box.h"

#include <algorithm>
#include <utility>

#include "deckrun/window_style.h"
#include "framework/accept_step.h"
#include "framework/block_frame.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "platform/screen/screen.h"

namespace deckrun {
namespace {

constexpr uint8_t kBoxColour = style::colour::Attr(style::colour::White, style::colour::Red);
constexpr std::size_t kTextWidth = 56;
constexpr int kBoxWidth = static_cast<int>(kTextWidth) + 4;

}  // namespace

// width must be at least 1; with 0 a pass would remove nothing and the loop would not end. An
// empty or all-blank message gives no lines.
std::vector<std::string> WrapText(std::string_view message, std::size_t width) {
  std::vector<std::string> lines;
  while (!message.empty()) {
    while (!message.empty() && message.front() == ' ') message.remove_prefix(1);
    if (message.empty()) break;
    if (message.size() <= width) {
      lines.emplace_back(message);
      break;
    }
    // The search starts at index width, one past the last character that fits, so a word ending
    // exactly there stays whole: "hello world" at width 5 is cut at 5 into "hello" and "world".
    // Without a blank in reach the word itself is split.
    std::size_t cut = message.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(message.substr(0, cut));
    message.remove_prefix(cut);
  }
  return lines;
}

void ShowNotice(std::string_view title, std::string_view message) {
  std::vector<std::string> lines = WrapText(message, kTextWidth);
  // Two lines of text give height 7: text on rows 3 and 4, the prompt on row 6.
  const int height = static_cast<int>(lines.size()) + 5;
  screen::FormLayout box = style::ShadowedWindow(height, kBoxWidth, kBoxColour);
  box.decorations = framework::BlockFrame(1, 1, height, kBoxWidth, kBoxColour);
  box.decorations.push_back(style::Title(" " + std::string(title) + " "));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    box.decorations.push_back(screen::FixedText{static_cast<int>(i) + 3, 3, lines[i], 0});
  }
  box.decorations.push_back(screen::FixedText{height - 1, 3, "Press any key to go on", kBoxColour});
  box.fields = {screen::PauseField()};
  // The place held for the next window is set aside while the box opens and then put back, so the
  // box neither uses it nor loses it.
  framework::WindowPlace& next_window = framework::AcceptStepState().next_window;
  const framework::WindowPlace saved = std::exchange(next_window, framework::WindowPlace{});
  auto window = framework::OpenWindow(box, framework::kShadowRight | framework::kShadowBottom);
  next_window = saved;
  screen::Current().Beep(800, 150);
  framework::WaitForKeyWithPointer();
}

}  // namespace deckrun
