/*
 * Runs a small form over the calendar that reads a day count and returns it with a sign.
 * CalendarJump builds the form from JumpWindow, whose entry is bound to a local variable, then
 * loops: Accept ends on a key, and that key decides whether the dialog shows help, chirps, returns
 * the count or closes with 0. AlertsKept brackets the whole run, because the loop replaces the
 * ending keys, which are shared with the window beneath.
 */
#include "framework/calendar_jump.h"

#include <vector>

#include "framework/calendar.h"
#include "framework/open_screen.h"
#include "platform/control/help_request.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {
namespace {

constexpr uint8_t kDialogAttr =
    screen::colour::Attr(screen::colour::Black, screen::colour::LightGrey);
constexpr uint8_t kEntryAttr = screen::colour::Attr(screen::colour::White, screen::colour::Blue);

screen::FormLayout JumpWindow(bool ahead, int32_t& days) {
  screen::FormLayout window;
  window.row = kCalendarRow + 8;
  window.column = kCalendarColumn + 4;
  window.height = 8;
  window.width = 31;
  window.attr = kDialogAttr;
  window.decorations = {
      screen::FrameBox{{1, 1, 7, 30}, screen::BoxStyle::Single, kDialogAttr},
      screen::FixedText{3, 3, "Jump", kDialogAttr},
      screen::FixedText{3, 8, ahead ? "ahead" : "back", kDialogAttr},
      screen::FixedText{3, 14, "by", kDialogAttr},
      screen::FixedText{3, 23, "days?", kDialogAttr},
      screen::FixedText{5, 4, "Help", kDialogAttr},
      screen::FixedText{5, 13, "Ok", kDialogAttr},
      screen::FixedText{5, 20, "Cancel", kDialogAttr},
  };
  // The entry is bound to the caller's variable, so days must outlive the form opened from this
  // layout.
  window.fields = {screen::EntryField(3, 17, "@N5", screen::BindNumber(days), kEntryAttr)};
  return window;
}

}  // namespace

namespace {

// The ending keys of the window beneath, put back when the dialog closes.
class AlertsKept {
 public:
  AlertsKept() : keys_(screen::AlertedKeys()) {}
  ~AlertsKept() {
    // The dialog's own ending keys go first, or they would stay in force beside the restored ones.
    screen::ClearEndingKeys();
    for (int key : keys_) screen::AddEndingKey(key);
  }
  AlertsKept(const AlertsKept&) = delete;
  AlertsKept& operator=(const AlertsKept&) = delete;

 private:
  std::vector<int> keys_;
};

}  // namespace

int32_t CalendarJump(bool ahead) {
  AlertsKept alerts;
  int32_t days = 0;
  // Declared after alerts and days, so it is destroyed before them: the form closes while its
  // bound variable still exists, and the old ending keys return last.
  std::unique_ptr<screen::OpenForm> form =
      OpenWindow(JumpWindow(ahead, days), kShadowRight | kShadowBottom);
  for (;;) {
    screen::ClearEndingKeys();
    for (int key :
         {int{key::CtrlEnter}, int{key::PseudoExit}, key::F(1), int{key::PseudoHotWord}}) {
      screen::AddEndingKey(key);
    }
    form->Display();
    kits::RegisterHotSpots({}, form->rect().row, form->rect().column);
    kits::ClearMouseEvent();
    screen::SelectField(1);
    form->Accept();
    int key = input::CurrentKeyCode();
    if (key == key::Esc || key == key::PseudoExit) break;
    if (key == key::F(1)) {
      control::ShowHelp();
      continue;
    }
    if (key == key::Enter || key == key::CtrlEnter) {
      // Must come before days is read, so that the typed count is the one returned: 30 gives 30
      // ahead and -30 back.
      form->Update();
      return ahead ? days : -days;
    }
    if (key == key::PseudoHotWord) kits::Chirp();
  }
  return 0;
}

}  // namespace framework
