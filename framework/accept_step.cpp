#include "framework/accept_step.h"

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

AcceptState& State() {
  static AcceptState state;
  return state;
}

// Completes the current field by itself while the form runs towards its target.
void AdvanceTowardsTarget(int16_t& target_field) {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return;
  auto& last = State().last_completed;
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
  const kits::MouseEventRecord& event = kits::Exchange().event;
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

void NoteCompleted(int field) {
  if (screen::OpenForm* form = screen::OpenForm::Top()) State().last_completed[form] = field;
}

}  // namespace

AcceptState& AcceptStepState() { return State(); }

void ResetAcceptState() { State() = AcceptState{}; }

AcceptResult AcceptStep(int16_t& target_field, std::string_view procedure_name,
                        const screen::Rect& window_rect,
                        const std::function<bool(int field)>& may_click) {
  AcceptState& state = State();
  AcceptResult result;
  // Placement of the next window, and the name for diagnostics and help.
  state.next_window = {window_rect.row + 2, window_rect.column + 2};
  state.form_name.assign(procedure_name.substr(0, kFormNameWidth));

  // The keys that end input on every screen; the field input starts on.
  screen::AddEndingKey(key::CtrlEnter);
  screen::AddEndingKey(key::CtrlEsc);
  screen::AddEndingKeys(3, 6);
  screen::AddEndingKey(key::PseudoHotWord);
  screen::AddEndingKey(key::PseudoRestart);
  AlertSpaceOnToggleField();
  state.start_field = FieldInputStartsOn();
  state.highlight_field = state.start_field;
  state.mouse_moved_cursor = false;
  HighlightMenuLetters(std::string_view());

  // One accept step.
  AdvanceTowardsTarget(target_field);
  state.waiting = true;
  try {
    screen::AcceptInput();
  } catch (...) {
    state.waiting = false;
    throw;
  }
  state.waiting = false;
  const int field = screen::AcceptedField();
  result.field = field;
  NoteCompleted(field);

  // The key, or none when a mouse event only ended the wait.
  const int keycode = input::CurrentKeyCode();
  const kits::MouseEventRecord& event = kits::Exchange().event;
  result.key = keycode == kits::kMouseEventKey && !event.carried_key ? 0 : keycode;

  if (state.restart_asked) {
    state.restart_asked = false;
    screen::SelectField(screen::CurrentField());
    result.outcome = AcceptOutcome::kRestart;
    return result;
  }

  // Menu highlight and the clicked word.
  HighlightMenuLetters(std::nullopt, nullptr, true);
  SetText(HOTWORD, kits::Exchange().report.hot_word, kHotWordWidth);

  // A target reached.
  if (target_field != 0 && screen::CurrentField() >= target_field) {
    screen::SelectField(target_field);
    if (target_field != kRunToCompletion) result.clicked_field_reached = target_field;
    target_field = 0;
  }

  if (event.code == kits::kEventRestart) {
    // Taken once, so that a screen that never clears the event cannot loop on it.
    kits::Exchange().event.code = kits::kEventNone;
    screen::SelectField(screen::CurrentField());
    result.outcome = AcceptOutcome::kRestart;
    return result;
  }

  // The mouse moved the cursor to another field.
  if (state.mouse_moved_cursor && keycode == key::PseudoMouseJump) {
    state.mouse_moved_cursor = false;
    const int origin = state.start_field;
    const int clicked = screen::CurrentField();
    result.outcome = AcceptOutcome::kRestart;
    screen::ReadFieldsFromScreen();
    if (may_click && !may_click(clicked)) {
      kits::Chirp();
      screen::SelectField(origin);
      return result;
    }
    ChooseClickedOption(clicked);
    if (clicked <= origin) {
      screen::ShowFieldOnScreen(clicked);
      screen::SelectField(clicked);
    } else {
      // Every field on the way runs its checks before the cursor gets there.
      target_field = static_cast<int16_t>(clicked);
      screen::SelectField(origin);
      state.last_completed.erase(screen::OpenForm::Top());
    }
    return result;
  }

  // QUIT ends the program the normal way.
  if (keycode == key::PseudoQuit) control::RestartAt(BailOut);

  // Ctrl-Enter runs through the remaining fields to the completion field.
  if (keycode == key::CtrlEnter) {
    screen::ReadFieldsFromScreen();
    target_field = kRunToCompletion;
    screen::SelectField(field + 1);
    return result;
  }

  // Leaving.
  if (keycode == key::CtrlEsc || keycode == key::PseudoExit ||
      (keycode == key::Esc && (field == 1 || field == 2))) {
    result.outcome = AcceptOutcome::kLeave;
  }
  return result;
}

}  // namespace framework
