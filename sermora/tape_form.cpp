#include <cstdint>

#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/lookup.h"
#include "framework/update_form.h"
#include "platform/screen/accept.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/tape_form_layout.h"

namespace sermora {
namespace {

constexpr char kRecordName[] = "Label";

// The typed category must name a CATEGORY record (letter case aside); a blank or unknown one,
// or the lookup key, opens the category table beside the field to pick one. True when the tape
// names a category when it returns.
bool CheckCategory() {
  int32_t saved_action = framework::REQACTION;
  if (framework::LookUpRelatedRecord(CAT.CATEGORY, TAP.CATEGORY, CAT, CategoryFile::CATEGORYK1,
                                     saved_action) == 0) {
    return true;  // accepted as typed
  }
  screen::SelectField(tape_field::kCategory);
  CategoryTable();
  AlertHelpAndCalendarKeys();
  const bool picked = framework::REQACTION == framework::kActionNone;
  if (picked) {
    TAP.CATEGORY = CAT.CATEGORY.GetString();
    screen::ShowFieldsOnScreen();
    screen::SelectField(tape_field::kTime);
  }
  framework::REQACTION = static_cast<int16_t>(saved_action);
  // The category form used the message line; the tape form's own message comes back.
  framework::SetFormActionMessage(kRecordName);
  screen::ShowFieldsOnScreen();
  return picked;
}

}  // namespace

void TapeForm() {
  HelpTopicScope help("003");
  framework::UpdateFormSetup setup;
  setup.window = TapeFormLayout();
  setup.record_name = kRecordName;
  setup.procedure_name = "TAPEF1";
  setup.file = &TAP;
  setup.first_data_field = tape_field::kTitle;
  setup.delete_confirm_field = tape_field::kDeleteConfirmation;
  setup.field_completed = [](framework::UpdateForm&, int field) {
    if (HandleHelpOrCalendarKey(framework::LASTKEY)) return;
    if (field == tape_field::kCategory) CheckCategory();
  };
  // Another station may have deleted or renamed the category since the field accepted it.
  setup.before_write = [](framework::UpdateForm&) { return CheckCategory(); };
  AlertHelpAndCalendarKeys();
  framework::UpdateForm form(std::move(setup));
  form.Run();
}

}  // namespace sermora
