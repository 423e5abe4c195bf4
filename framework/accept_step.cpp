#include "framework/accept_step.h"

#include <unordered_map>

#include "framework/globals.h"
#include "framework/kit_settings.h"
#include "framework/main_procedure.h"
#include "framework/menus.h"
#include "framework/mouse_idle.h"
#include "platform/control/program_control.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {

namespace {

// The field each open form completed last, so that a run towards a target stops when a field's
// check keeps the cursor where it was (or sends it back) instead of completing it again forever.
std::unordered_map<const screen::OpenForm*, int>& LastCompleted() {
  static std::unordered_map<const screen::OpenForm*, int> last;
  return last;
}

// Completes the current field by itself while the form runs towards its target.
void AdvanceTowardsTarget(int16_t& target_field) {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return;
  auto& last = LastCompleted();
  if (target_field == 0) {
    last.erase(form);
    return;
  }
  auto found = last.find(form);
  int current = form->CurrentField();
  if (found != last.end() && current <= found->second) {
    target_field = 0;  // a check kept the cursor: the user decides from here
    return;
  }
  // Hidden fields complete at once by themselves and would leave the key for the next field.
  if (form->Kind(current) != screen::FieldKind::Hidden) input::StuffKey(key::Enter);
}

// A click that landed on an option of a choice field chooses that option at once.
void ChooseClickedOption(int field) {
  screen::OpenForm* form = screen::OpenForm::Top();
  const kits::MouseEventRecord& event = kits::Shared().event;
  if (form == nullptr || event.option_position < 1) return;
  const screen::Field* layout = form->Layout(field);
  if (layout == nullptr || layout->kind != screen::FieldKind::Choice || !layout->value.set_text)
    return;
  if (event.option_position > static_cast<int>(layout->options.size())) return;
  layout->value.set_text(layout->options[event.option_position - 1].text);
  screen::ShowFieldOnScreen(field);
}

// The field the accept step will wait on: the current one, display fields passed over as the
// runtime passes them. Taking the display field itself would make the idle loop see the
// runtime's own step past it as a mouse move.
int FieldInputStartsOn() {
  screen::OpenForm* form = screen::OpenForm::Top();
  int field = screen::CurrentField();
  if (form == nullptr) return field;
  int passed = 0;
  while (form->Kind(field) == screen::FieldKind::Display && passed++ < form->FieldCount()) {
    field = field < form->FieldCount() ? field + 1 : 1;
  }
  return field;
}

int& ReachedClick() {
  static int field = 0;
  return field;
}

void NoteCompleted(int field) {
  if (screen::OpenForm* form = screen::OpenForm::Top()) LastCompleted()[form] = field;
}

}  // namespace

int ClickedFieldReached() { return ReachedClick(); }

int AcceptStep(int16_t& target_field, std::string_view procedure_name,
               const screen::Rect& window_rect, const std::function<bool(int field)>& may_click) {
  ReachedClick() = 0;
  // Placement of the next window, and the name for diagnostics and help.
  WINDOW_ROW = static_cast<int16_t>(window_rect.row + 2);
  WINDOW_COLUMN = static_cast<int16_t>(window_rect.column + 2);
  SetText(FORM_NAME, procedure_name, kFormNameWidth);

  // The keys that end input on every screen; the field input starts on.
  screen::AddEndingKey(key::CtrlEnter);
  screen::AddEndingKey(key::CtrlEsc);
  screen::AddEndingKeys(3, 6);
  screen::AddEndingKey(key::PseudoHotWord);
  screen::AddEndingKey(key::PseudoRestart);
  AlertSpaceOnToggleField();
  ACCEPT_FIELD = static_cast<int16_t>(FieldInputStartsOn());
  HILITE_FIELD = ACCEPT_FIELD;
  MOUSE_JUMP = 0;
  HighlightMenuLetters(std::string_view());

  // One accept step.
  AdvanceTowardsTarget(target_field);
  ACCEPT_ACTIVE = 1;
  try {
    screen::AcceptInput();
  } catch (...) {
    ACCEPT_ACTIVE = 0;
    throw;
  }
  ACCEPT_ACTIVE = 0;
  int field = screen::AcceptedField();
  NoteCompleted(field);
  if (RESTART_SIGNAL != 0) {
    RESTART_SIGNAL = 0;
    screen::SelectField(screen::CurrentField());
    return kAcceptRestart;
  }

  // Menu highlight and the clicked word.
  HighlightMenuLetters(std::nullopt, nullptr, true);
  SetText(HOTWORD, kits::Shared().hot_word, kHotWordWidth);

  // A target reached.
  if (target_field != 0 && screen::CurrentField() >= target_field) {
    screen::SelectField(target_field);
    if (target_field != kRunToCompletion) ReachedClick() = target_field;
    target_field = 0;
  }

  // The key, or none when a mouse event only ended the wait.
  int keycode = input::CurrentKeyCode();
  const kits::MouseEventRecord& event = kits::Shared().event;
  LASTKEY = static_cast<int16_t>(keycode);
  if (keycode == kits::kMouseEventKey && !event.carried_key) LASTKEY = 0;
  if (event.code == kits::kEventRestart) {
    // Taken once, so that a screen that never clears the event cannot loop on it.
    kits::Shared().event.code = kits::kEventNone;
    screen::SelectField(screen::CurrentField());
    return kAcceptRestart;
  }

  // The mouse moved the cursor to another field.
  if (MOUSE_JUMP == -1 && keycode == key::PseudoMouseJump) {
    MOUSE_JUMP = 0;
    int origin = ACCEPT_FIELD;
    int clicked = screen::CurrentField();
    screen::ReadFieldsFromScreen();
    if (may_click && !may_click(clicked)) {
      kits::Chirp();
      screen::SelectField(origin);
      return kAcceptRestart;
    }
    ChooseClickedOption(clicked);
    if (clicked <= origin) {
      screen::ShowFieldOnScreen(clicked);
      screen::SelectField(clicked);
    } else {
      // Every field on the way runs its checks before the cursor gets there.
      target_field = static_cast<int16_t>(clicked);
      screen::SelectField(origin);
      LastCompleted().erase(screen::OpenForm::Top());
    }
    return kAcceptRestart;
  }

  // QUIT ends the program the normal way.
  if (keycode == key::PseudoQuit) control::RestartAt(BailOut);

  // Ctrl-Enter runs through the remaining fields to the completion field.
  if (keycode == key::CtrlEnter) {
    screen::ReadFieldsFromScreen();
    target_field = kRunToCompletion;
    screen::SelectField(field + 1);
    return kAcceptHandle;
  }

  // Leaving.
  if (keycode == key::CtrlEsc || keycode == key::PseudoExit ||
      (keycode == key::Esc && (field == 1 || field == 2))) {
    return kAcceptLeave;
  }
  return kAcceptHandle;
}

}  // namespace framework
