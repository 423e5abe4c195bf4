// The update form: the window in which one record is added, changed or deleted. Each form of
// the programs is an UpdateForm made with its window, record name, file and per-field checks.
//
// A table runs the form with its action (add, change or delete) and the record in the file's
// buffer; the form hands back kActionNone and the record's position when it wrote the record,
// else the action it got.
// A change or delete is written only after the record was held, read again and found unchanged
// since the form opened; otherwise the user sees "Changed By Another Station" and the other
// station's values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/child_cascade.h"
#include "framework/form_action.h"
#include "platform/screen/form.h"
#include "platform/screen/open_form.h"
#include "platform/store/record_file.h"

namespace framework {

class UpdateForm;

struct UpdateFormSetup {
  screen::FormLayout window;             // field 1 hidden, the data fields, the last field hidden
  uint8_t shadow_options = 0;            // as OpenWindow takes them
  std::string record_name;               // "Category", "Label", "Church Name"
  std::string procedure_name;            // "CATEGORYF1": the accept step's form_name
  std::string help_topic;                // "002"; empty leaves the topic alone
  store::RecordFile* file = nullptr;     // not owned
  std::optional<std::size_t> key_field;  // field whose value is kept as the old key value
  int first_data_field = 2;              // where the cursor goes after an error
  int delete_confirm_field = 0;          // a pause field visited only when deleting (0: none)
  // The checks of one completed data field (field and key, the key that ended it, tell which and
  // how); they may select another field or show the required-field box, or refuse the field with
  // UpdateForm::Refuse.
  std::function<void(UpdateForm& form, int field, int key)> field_completed;
  // False for a field the form's rules pass over as the record buffer stands: a click on it is
  // refused. A field check never carries the cursor past a field the user clicked.
  std::function<bool(int field)> may_click;
  // Brings the record buffer to the form's rules before an add or a change is checked and
  // written, whatever way the cursor or the mouse went through the fields. False when the record
  // may not be written as it stands: nothing is written, and the form goes on at the field the
  // hook selected (UpdateForm::Refuse selects it and says why).
  std::function<bool(UpdateForm& form)> before_write;
  // Children that copy the key field's value (the category's tapes): a change of the value or
  // a delete is carried over to them as part of the write. Needs key_field.
  std::optional<ChildCascade> cascade;
  // Makes an add or a change (not a delete) while what the record refers to is held for it, so
  // that no other station can change that between the check and the write: calls write and
  // returns its outcome, or nullopt when the record may no longer be written as it stands
  // (nothing is written, and the form goes on at the field the hook selected, as with Refuse).
  std::function<std::optional<store::Status>(UpdateForm& form,
                                             const std::function<store::Status()>& write)>
      guard_write;
  // After the record was written (and its children followed).
  std::function<void(UpdateForm& form)> after_write;
};

class UpdateForm {
 public:
  explicit UpdateForm(UpdateFormSetup setup);
  ~UpdateForm();
  UpdateForm(const UpdateForm&) = delete;
  UpdateForm& operator=(const UpdateForm&) = delete;

  // The whole form, from opening to leaving, for action kActionAdd, kActionChange or
  // kActionDelete; the result as above.
  [[nodiscard]] FormResult Run(int16_t action);

  // For a hook that turns the record or a field down: a beep, message on the message line (left
  // as it is when empty), and the cursor to field (the first data field when 0), where the form
  // goes on; a Ctrl-Enter run stops there. A before_write hook then returns false.
  void Refuse(std::string_view message, int field = 0);

  // State the checks and the after-write step read.
  int entry_action() const { return entry_action_; }
  int file_operation() const { return file_operation_; }
  int32_t record_position() const { return record_.position; }
  const std::string& old_key_value() const { return old_key_value_; }
  const std::vector<uint8_t>& shown_image() const { return shown_image_; }
  int completion_field() const;
  screen::OpenForm* open_form() { return form_.get(); }
  store::RecordFile& file() { return *setup_.file; }

 private:
  // The completion field: the check, the write and what follows. True when the form is done.
  bool Complete();
  // Refuse without the beep (a duplicate key, which the message says).
  void SendBack(std::string_view message, int field = 0);
  // Keypad + or - (key) ended a date field: its date moves a day and the cursor stays. False for
  // any other field or key.
  bool StepDateField(int field, int key);
  // The field the next accept step edits: the current one, display fields passed over.
  int NextVisitedField() const;

  UpdateFormSetup setup_;
  std::unique_ptr<screen::OpenForm> form_;
  screen::Rect rect_;
  int entry_action_ = 0;
  int file_operation_ = 0;
  int form_result_ = 0;
  store::RecordIdentity record_;    // the record changed or deleted (its position 0 for an add)
  bool deleted_meanwhile_ = false;  // another station deleted the record this form deletes
  int16_t target_ = 0;
  std::string old_key_value_;
  std::vector<uint8_t> shown_image_;
};

}  // namespace framework
