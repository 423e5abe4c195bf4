#include <cstdint>
#include <functional>
#include <optional>

#include "framework/file_failure_text.h"
#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/lookup.h"
#include "framework/station_check.h"
#include "framework/update_form.h"
#include "platform/screen/accept.h"
#include "platform/store/error_code.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/tape_form_layout.h"

namespace sermora {
namespace {

constexpr char kRecordName[] = "Label";

// The typed category must name a CATEGORY record (letter case aside); a blank or unknown one,
// or the lookup key (key, the key that ended the field), opens the category table beside the field
// to pick one. True when the tape names a category when it returns.
bool CheckCategory(const framework::UpdateForm& form, int key) {
  if (framework::LookUpRelatedRecord(CATEGORY.CATEGORY, TAPES.CATEGORY, CATEGORY, CategoryFile::CATEGORYK1,
                                     key) == 0) {
    return true;  // accepted as typed
  }
  screen::SelectField(tape_field::kCategory);
  const bool picked = PickCategory().done();
  AlertHelpAndCalendarKeys();
  if (picked) {
    TAPES.CATEGORY = CATEGORY.CATEGORY.GetString();
    screen::ShowFieldsOnScreen();
    screen::SelectField(tape_field::kTime);
  }
  // The category form used the message line; the tape form's own message comes back.
  framework::SetFormActionMessage(static_cast<int16_t>(form.entry_action()), kRecordName);
  screen::ShowFieldsOnScreen();
  return picked;
}

// Holds the category the tape names and writes the tape while it is held. A category station
// holds its record from its check to its write, and its tapes follow only after that, so a tape
// written under the hold is either written before the rename or delete (and then followed) or
// sees that its category has gone. nullopt when it has: nothing is written, and the cursor goes
// to the category.
std::optional<store::Status> WriteUnderHeldCategory(framework::UpdateForm& form,
                                                    const std::function<store::Status()>& write) {
  CATEGORY.ClearRecord();
  CATEGORY.CATEGORY = TAPES.CATEGORY.GetString();
  auto hold_and_read = [](double wait_seconds) {
    (void)CATEGORY.Hold(wait_seconds);  // a file that cannot be held refuses the read with its cause
    return CATEGORY.GetByKey(CategoryFile::CATEGORYK1);
  };
  store::Status found = hold_and_read(framework::kFirstHoldWaitSeconds);
  if (found.code() == platform::error::kRecordIsAlreadyHeld) {
    framework::WaitForHeldRead([&] { return hold_and_read(0); }, found);
  }
  if (!found.ok()) {
    (void)CATEGORY.Release();  // fails only on a file that is not open
    // Gone: the user picks another. Unreadable or still held: the user may try again.
    form.Refuse(found.code() != platform::error::kRecordNotFound
                    ? framework::ShortFileFailureText(found, framework::kMessageLineWidth)
                    : std::string(),
                tape_field::kCategory);
    return std::nullopt;
  }
  store::Status written = write();
  (void)CATEGORY.Release();  // fails only on a file that is not open
  return written;
}

}  // namespace

framework::FormResult TapeForm(int16_t action) {
  HelpTopicScope help("003");
  framework::UpdateFormSetup setup;
  setup.window = TapeFormLayout();
  setup.record_name = kRecordName;
  setup.procedure_name = "TAPEF1";
  setup.file = &TAPES;
  setup.first_data_field = tape_field::kTitle;
  setup.delete_confirm_field = tape_field::kDeleteConfirmation;
  setup.field_completed = [](framework::UpdateForm& form, int field, int key) {
    if (HandleHelpOrCalendarKey(key)) return;
    if (field == tape_field::kCategory) CheckCategory(form, key);
  };
  // Another station may have deleted or renamed the category since the field accepted it. The
  // completion field ends with no key, so only a category that is missing opens the table.
  setup.before_write = [](framework::UpdateForm& form) { return CheckCategory(form, 0); };
  // ... and until the tape is written, no station may rename or delete it.
  setup.guard_write = WriteUnderHeldCategory;
  AlertHelpAndCalendarKeys();
  framework::UpdateForm form(std::move(setup));
  return form.Run(action);
}

}  // namespace sermora
