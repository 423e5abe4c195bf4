#include "framework/open_screen.h"

#include "framework/accept_step.h"
#include "framework/center_text.h"
#include "framework/globals.h"
#include "framework/menus.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {

int ClampPlacement(int place, int size, int limit) {
  if (place == 0) return 0;
  if (place < 1) place = 1;
  if (place + size >= limit) place = limit + 1 - size;
  return place < 1 ? 1 : place;
}

std::unique_ptr<screen::OpenForm> OpenWindow(screen::FormLayout window, uint8_t options,
                                             screen::Rect* rectangle) {
  screen::Current().ShowCursor(false);
  // A window declared at a fixed place keeps it; the others open where the placement says.
  const WindowPlace& place = AcceptStepState().next_window;
  int row = window.row != 0 ? 0 : ClampPlacement(place.row, window.height, screen::kRows);
  int column =
      window.column != 0 ? 0 : ClampPlacement(place.column, window.width, screen::kColumns);
  // What a field refused and why goes on the message line, for a form that shows one.
  if (!window.refused) {
    window.refused = [](int, std::string_view reason) {
      MESSAGE_LINE = CenteredText(reason, kMessageLineWidth);
      screen::ShowFieldsOnScreen();
    };
  }
  HighlightMenuLetters(std::string_view());
  auto form = std::make_unique<screen::OpenForm>(std::move(window), row, column);
  screen::Rect rect = form->rect();
  kits::DrawShadow(rect.row, rect.column, rect.height, rect.width, options,
                   form->layout().hot_spots);
  if (rectangle) {
    *rectangle = rect;
    if (options & kShadowBottom) rectangle->height -= 1;
    if (options & kShadowRight) rectangle->width -= 1;
  }
  return form;
}

}  // namespace framework
