/*
 * Runs the category form for one action, chiefly by filling in a setup that framework::UpdateForm
 * then drives. A delete is confirmed before anything else is prepared. The callbacks work on the
 * global CATEGORY record, the same one the setup names as the form's file.
 */
#include "framework/globals.h"
#include "framework/required_box.h"
#include "framework/update_form.h"
#include "platform/control/program_control.h"
#include "platform/screen/accept.h"
#include "sermora/category_tape_count.h"
#include "sermora/dialog_layouts.h"
#include "sermora/dialogs.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"

namespace sermora {
namespace {

constexpr std::size_t kCategoryFieldIndex = 0;  // CATEGORY.CATEGORY
constexpr char kNameField[] = {static_cast<char>(category_field::kCategory), '\0'};

}  // namespace

framework::FormResult CategoryForm(int16_t action) {
  if (action == framework::kActionDelete && !ConfirmCategoryDelete()) {
    control::RestartAt(MainScreen);
  }
  // Held in a local so that it lives until form.Run has returned.
  HelpTopicScope help("002");
  framework::UpdateFormSetup setup;
  setup.window = CategoryFormLayout();
  setup.record_name = "Category";
  setup.procedure_name = "CATEGORYF1";
  setup.file = &CATEGORY;
  setup.key_field = kCategoryFieldIndex;
  setup.first_data_field = category_field::kCategory;
  setup.delete_confirm_field = category_field::kDeleteConfirmation;
  setup.cascade = CategoryTapes();
  setup.field_completed = [](framework::UpdateForm&, int field, int key) {
    // A key taken by help or the calendar ends here, so it does not bring up the required box.
    if (HandleHelpOrCalendarKey(key)) return;
    if (field == category_field::kCategory) framework::ShowRequiredBox(kNameField);
  };
  // However the cursor got to the completion field: a blank name would be an invisible row,
  // and deleting it would take every tape without a category with it.
  setup.before_write = [](framework::UpdateForm& form) {
    // Trimmed first, so a name of blanks alone counts as empty.
    if (!framework::Trimmed(CATEGORY.CATEGORY.GetString()).empty()) return true;
    form.Refuse("", category_field::kCategory);
    return false;
  };
  AlertHelpAndCalendarKeys();
  // The setup is moved from here, so every field and callback must be set before this line.
  framework::UpdateForm form(std::move(setup));
  return form.Run(action);
}

}  // namespace sermora
