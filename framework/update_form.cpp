#include "framework/update_form.h"

#include <algorithm>

#include "framework/accept_step.h"
#include "framework/center_text.h"
#include "framework/date_entry.h"
#include "framework/file_failure_text.h"
#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/menus.h"
#include "framework/open_files.h"
#include "framework/open_screen.h"
#include "framework/rebuild_keys.h"
#include "framework/station_check.h"
#include "platform/control/help_context.h"
#include "platform/control/stop_window.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {

namespace {

constexpr int kBeepFrequency = 800;
constexpr int kBeepMs = 150;

void Beep() { screen::Current().Beep(kBeepFrequency, kBeepMs); }

}  // namespace

UpdateForm::UpdateForm(UpdateFormSetup setup) : setup_(std::move(setup)) {}

UpdateForm::~UpdateForm() = default;

// The last field of the window; 0 while no window is open, so before Run opens it and after Run
// ends.
int UpdateForm::completion_field() const { return form_ ? form_->FieldCount() : 0; }

FormResult UpdateForm::Run(int16_t action) {
  store::RecordFile& file = *setup_.file;
  // A file that is not open takes nothing: say why before anything is typed in vain.
  if (!file.IsOpen()) {
    control::Stop(UnopenedFileText(file));
    return FormResult{action, 0};
  }
  // What the form started from.
  if (setup_.key_field) RememberParentKey(old_key_value_, file.FieldAt(*setup_.key_field));
  shown_image_.assign(file.Record().begin(), file.Record().end());
  if (!setup_.help_topic.empty()) control::SetHelpTopic(setup_.help_topic);
  form_ = OpenWindow(setup_.window, setup_.shadow_options, &rect_);
  entry_action_ = action;
  file_operation_ = entry_action_;
  form_result_ = entry_action_;
  record_ = (entry_action_ == kActionChange || entry_action_ == kActionDelete)
                ? file.CurrentIdentity()
                : store::RecordIdentity{};
  if (!form_) return FormResult{action, 0};

  // The action message and the fields.
  SetFormActionMessage(static_cast<int16_t>(form_result_), setup_.record_name);
  HighlightMenuLetters(std::string_view(), &rect_);
  screen::ShowFieldsOnScreen();

  for (;;) {
    // One event.
    if (setup_.delete_confirm_field != 0 && file_operation_ != kActionDelete &&
        NextVisitedField() == setup_.delete_confirm_field) {
      screen::SelectField(completion_field());
    }
    screen::ShowFieldsOnScreen();
    kits::ClearMouseEvent();
    kits::RegisterHotSpots(form_->layout().hot_spots, rect_.row, rect_.column);
    MESSAGE_LINE = CenteredText(MESSAGE_LINE, kMessageLineWidth);
    const AcceptResult step = AcceptStep(target_, setup_.procedure_name, rect_, setup_.may_click);
    if (step.outcome == AcceptOutcome::kLeave) break;
    if (step.outcome == AcceptOutcome::kRestart) continue;
    SetFormActionMessage(static_cast<int16_t>(form_result_), setup_.record_name);
    int field = step.field;

    // A global hot word or a menu word.
    if (step.key == key::PseudoHotWord) {
      int16_t handled = 0;
      HandleProgramHotWords(step.key, handled);
      kits::HandleKitHotKeys(handled);
      if (handled == 0) kits::Chirp();
      continue;
    }
    // Deleting goes straight from the first field to the confirmation.
    if (field == 1) {
      if (file_operation_ == kActionDelete) {
        screen::SelectField(setup_.delete_confirm_field != 0 ? setup_.delete_confirm_field
                                                             : completion_field());
      }
      continue;
    }
    // Only Enter or Ctrl-Enter confirm a delete.
    if (setup_.delete_confirm_field != 0 && field == setup_.delete_confirm_field) {
      if (step.key == key::Enter || step.key == key::CtrlEnter) {
        screen::SelectField(completion_field());
      } else if (screen::IsAlerted(step.key) && setup_.field_completed) {
        // The form's own keys (F1 for its help) work here as in any other field.
        setup_.field_completed(*this, field, step.key);
        target_ = 0;
        screen::SelectField(setup_.delete_confirm_field);
      } else {
        Beep();
        target_ = 0;
        screen::SelectField(setup_.delete_confirm_field);
      }
      continue;
    }
    // The completion field.
    if (field == completion_field()) {
      if (Complete()) break;
      continue;
    }
    // The checks of a data field; keypad + and - in a date field move its date a day.
    if (StepDateField(field, step.key)) continue;
    const int clicked = step.clicked_field_reached;
    if (setup_.field_completed) setup_.field_completed(*this, field, step.key);
    if (clicked != 0 && screen::CurrentField() > clicked) screen::SelectField(clicked);
  }

  // Leaving.
  FormResult result{static_cast<int16_t>(form_result_), 0};
  if (result.done() && file_operation_ != kActionDelete && !deleted_meanwhile_) {
    result.position = record_.position;
  }
  shown_image_.clear();
  form_.reset();
  return result;
}

// Stops at the last field even if that is a display field, so the result stays within the form.
int UpdateForm::NextVisitedField() const {
  int n = form_->CurrentField();
  while (n < form_->FieldCount() && form_->Kind(n) == screen::FieldKind::Display) ++n;
  return n;
}

bool UpdateForm::StepDateField(int field, int key) {
  const screen::Picture* picture = form_->FieldPicture(field);
  if (picture == nullptr || picture->kind != screen::Picture::Kind::Date) return false;
  const screen::Binding& value = form_->Layout(field)->value;
  int32_t day_number = static_cast<int32_t>(screen::ReadNumber(value));
  if (!StepDateByKeypad(day_number, key)) return false;
  screen::StoreNumber(value, day_number);
  target_ = 0;
  screen::SelectField(field);
  return true;
}

void UpdateForm::SendBack(std::string_view message, int field) {
  if (!message.empty()) SetText(MESSAGE_LINE, message, kMessageLineWidth);
  target_ = 0;
  screen::SelectField(field != 0 ? field : setup_.first_data_field);
}

void UpdateForm::Refuse(std::string_view message, int field) {
  Beep();
  SendBack(message, field);
}

bool UpdateForm::Complete() {
  store::RecordFile& file = *setup_.file;
  if (deleted_meanwhile_) return true;  // nothing is left to write
  int write_operation = file_operation_;
  bool holding = false;
  if (setup_.before_write && file_operation_ != kActionDelete) {
    const bool may_write = setup_.before_write(*this);
    screen::ShowFieldsOnScreen();
    if (!may_write) {
      target_ = 0;
      return false;
    }
  }
  if (file_operation_ == kActionChange || file_operation_ == kActionDelete) {
    StationCheckResult check =
        CheckChangedByAnotherStation(file, record_, file_operation_, shown_image_);
    switch (check.outcome) {
      case StationCheck::kChanged:
        // The other station's record is the one now shown; a later write carries its key
        // value over to the children, not the one this form first saw.
        if (setup_.key_field) RememberParentKey(old_key_value_, file.FieldAt(*setup_.key_field));
        Refuse("Changed By Another Station");
        screen::ShowFieldsOnScreen();
        return false;
      case StationCheck::kNotRead:
        Refuse(ShortFileFailureText(check.status, kMessageLineWidth));
        return false;
      case StationCheck::kDeletedAlready:
        // Nothing is left to delete; the user is told so, and the next Enter (or Esc) only
        // closes the form.
        deleted_meanwhile_ = true;
        form_result_ = kActionNone;  // the message line keeps the news
        SetText(MESSAGE_LINE, "Deleted By Another Station", kMessageLineWidth);
        Beep();
        target_ = 0;
        screen::SelectField(setup_.delete_confirm_field != 0 ? setup_.delete_confirm_field
                                                             : completion_field());
        return false;
      case StationCheck::kAddInstead:
        write_operation = kActionAdd;
        break;
      case StationCheck::kWrite:
        holding = true;
        break;
    }
  }

  auto write = [&file, write_operation] {
    return write_operation == kActionAdd      ? file.Add()
           : write_operation == kActionChange ? file.Put()
                                              : file.Delete();
  };
  auto write_with_children = [&]() -> store::Status {
    return setup_.cascade && setup_.key_field
               ? WriteParentWithCascade({file, *setup_.key_field, setup_.record_name},
                                        *setup_.cascade,
                                        {file_operation_, old_key_value_, record_.position, write})
               : write();
  };
  std::optional<store::Status> guarded;
  if (setup_.guard_write && write_operation != kActionDelete) {
    guarded = setup_.guard_write(*this, write_with_children);
  } else {
    guarded = write_with_children();
  }
  if (!guarded) {
    if (holding) (void)file.Release();  // fails only on a file that is not open
    screen::ShowFieldsOnScreen();
    target_ = 0;
    return false;
  }
  const store::Status written = *guarded;
  // A duplicate, or another station's work the user would not wait for: nothing was written,
  // and the form stays open with what was typed.
  if (written.code() == platform::error::kCreatesDuplicateKey ||
      written.code() == platform::error::kRecordIsAlreadyHeld) {
    SendBack(written.text());
    if (holding) (void)file.Release();  // fails only on a file that is not open
    return false;
  }
  if (!written.ok()) {
    if (holding) (void)file.Release();  // fails only on a file that is not open
    target_ = 0;
    control::Stop(FileFailureText(written));
    return false;
  }

  if (write_operation == kActionAdd) record_ = file.CurrentIdentity();
  shown_image_.assign(file.Record().begin(), file.Record().end());
  if (setup_.after_write) setup_.after_write(*this);
  form_result_ = kActionNone;
  return true;
}

}  // namespace framework
