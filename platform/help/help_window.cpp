/*
 * Runs a loop that paints the whole window from the view, waits for a key and passes it to the
 * view, until the view says to close. Scrolling state lives in the caller's view, so it outlasts
 * the window.
 */
#include "platform/help/help_window.h"

#include <string>

#include "platform/help/kept_screen_state.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace help {
namespace {

constexpr uint8_t kTextAttr = screen::colour::Attr(screen::colour::Black, screen::colour::Cyan);
constexpr uint8_t kFrameAttr = screen::colour::Attr(screen::colour::White, screen::colour::Cyan);
constexpr uint8_t kTitleAttr = screen::colour::Attr(screen::colour::Yellow, screen::colour::Cyan);

void Draw(screen::Window& window, const HelpView& view) {
  window.Clear(kTextAttr);
  window.Box(screen::Rect{1, 1, kWindowRows, kWindowColumns}, screen::BoxStyle::Double, kFrameAttr);
  // Cut to 74 columns, so with its two blanks the title leaves the frame's corners free.
  std::string title = " " + view.Title().substr(0, kTextColumns - 2) + " ";
  window.Write(1, (kWindowColumns - static_cast<int>(title.size())) / 2 + 1, title, kTitleAttr);
  std::vector<std::string> lines = view.VisibleLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    window.Write(2 + static_cast<int>(i), 3, lines[i], kTextAttr);
  }
  const std::string close_hint = " Esc ";
  window.Write(kWindowRows, (kWindowColumns - static_cast<int>(close_hint.size())) / 2 + 1,
               close_hint, kFrameAttr);
  if (view.MoreAbove()) window.Write(kWindowRows, 3, " PgUp ", kFrameAttr);
  // Six characters from column 73 to 78, mirroring the other hint at 3 to 8.
  if (view.MoreBelow()) window.Write(kWindowRows, kWindowColumns - 7, " PgDn ", kFrameAttr);
}

}  // namespace

void ShowHelpWindow(HelpView& view) {
  // Must be declared before the window: it is destroyed after it, and also when waiting for a key
  // throws.
  KeptScreenState kept;
  screen::Window window(screen::Rect{kWindowRow, kWindowColumn, kWindowRows, kWindowColumns});
  screen::Current().ShowCursor(false);
  do {
    Draw(window, view);
  } while (view.HandleKey(input::AskKey()));
}

}  // namespace help
