/*
 * Checks the field just completed and, when it was left blank or zero, holds the user in a small
 * window before returning the cursor to it. The decision rests on the accept loop's current state
 * (front form, accepted field, selected field), so the call belongs right after a field is
 * completed, before another accept step.
 */
#include "framework/required_box.h"

#include "framework/accept_step.h"
#include "framework/block_frame.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "platform/control/help_request.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/picture.h"

namespace framework {

namespace {

constexpr uint8_t kBoxAttr = screen::colour::Attr(screen::colour::White, screen::colour::Red);
constexpr uint8_t kBoxShadow = kShadowRight | kShadowBottom | kits::kShadowWideRight;

// Other field kinds never count as missing. A numeric picture makes 0 missing, other fields are
// missing when trimming leaves nothing, and a field without the matching getter is missing too.
bool IsMissing(const screen::Field& field) {
  if (field.kind != screen::FieldKind::Entry && field.kind != screen::FieldKind::Choice) {
    return false;
  }
  std::optional<screen::Picture> picture = screen::ParsePicture(field.picture);
  if (picture && picture->IsNumeric()) {
    return !field.value.get_number || field.value.get_number() == 0;
  }
  return !field.value.get_text || Trimmed(field.value.get_text()).empty();
}

screen::FormLayout RequiredBox() {
  screen::FormLayout box;
  box.height = 8;
  box.width = 46;
  box.attr = kBoxAttr;
  box.decorations = BlockFrame(1, 1, 7, 44, kBoxAttr);
  box.decorations.push_back(
      screen::FixedText{2, 3, "This field is Required.   You must enter", kBoxAttr});
  box.decorations.push_back(
      screen::FixedText{3, 3, "a valid response to complete this screen.", kBoxAttr});
  box.decorations.push_back(screen::FixedText{5, 13, "Help", kBoxAttr});
  box.decorations.push_back(screen::FixedText{5, 32, "Ok", kBoxAttr});
  box.hot_spots = {screen::HotSpot{5, 11, 1, 8, 0}, screen::HotSpot{5, 29, 1, 8, 0}};
  box.fields = {screen::PauseField()};
  return box;
}

}  // namespace

int ShowRequiredBox(std::string_view fields) {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return 0;
  int field = screen::AcceptedField();
  bool listed = fields.empty() || fields.find(static_cast<char>(field)) != std::string_view::npos;
  // Staying on the field counts as forward: from field 5, a selection of 5 or 6 passes, while 4
  // returns 0 without a box.
  bool forward = screen::CurrentField() >= field;
  const screen::Field* layout = form->Layout(field);
  if (!listed || !forward || layout == nullptr || !IsMissing(*layout)) return 0;

  screen::Current().Beep(800, 100);
  screen::Rect at = form->FieldRect(field);
  // Set before the window opens: a field at row 10, column 20 gives 11, 21.
  AcceptStepState().next_window = {at.row + 1, at.column + 1};
  {
    std::unique_ptr<screen::OpenForm> box = OpenWindow(RequiredBox(), kBoxShadow);
    kits::RegisterHotSpots(box->layout().hot_spots, box->rect().row, box->rect().column);
    kits::Exchange().requests.click_as_key = true;
    WaitForKeyWithPointer();
  }
  // The box was destroyed at the end of the block above, before the field is selected and any help
  // opens.
  screen::SelectField(field);
  if (input::CurrentKeyCode() == key::F(1)) control::ShowHelp();
  return 1;
}

}  // namespace framework
