#include "framework/globals.h"
#include "framework/required_box.h"
#include "framework/update_form.h"
#include "platform/control/program_control.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "sermora/dialog_layouts.h"
#include "sermora/dialogs.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/sermora_globals.h"

namespace sermora {
namespace {

constexpr std::size_t kCategoryFieldIndex = 0;      // CAT.CATEGORY
constexpr std::size_t kTapeCategoryFieldIndex = 4;  // TAP.CATEGORY
constexpr char kNameField[] = {static_cast<char>(category_field::kCategory), '\0'};
constexpr int kRefusedBeepHz = 800, kRefusedBeepMs = 100;  // as the required box sounds

// The category's tapes follow a new name, or go with it when it is deleted.
framework::ChildCascade CategoryTapes() {
  framework::ChildCascade tapes;
  tapes.parent_key = CategoryFile::CATEGORYK1;
  tapes.child_file = &TAPES;
  tapes.child_field = kTapeCategoryFieldIndex;
  tapes.child_key = TapesFile::CATEGORYK1;
  tapes.children_name = "tapes";
  return tapes;
}

}  // namespace

void CategoryForm() {
  if (framework::REQACTION == framework::kActionDelete) {
    ConfirmCategoryDelete();
    if (CONFIRMATION != 0) control::RestartAt(MainScreen);
  }
  HelpTopicScope help("002");
  framework::UpdateFormSetup setup;
  setup.window = CategoryFormLayout();
  setup.record_name = "Category";
  setup.procedure_name = "CATEGORYF1";
  setup.file = &CAT;
  setup.key_field = kCategoryFieldIndex;
  setup.first_data_field = category_field::kCategory;
  setup.delete_confirm_field = category_field::kDeleteConfirmation;
  setup.cascade = CategoryTapes();
  setup.field_completed = [](framework::UpdateForm&, int field, int key) {
    if (HandleHelpOrCalendarKey(key)) return;
    if (field == category_field::kCategory) framework::ShowRequiredBox(kNameField);
  };
  // However the cursor got to the completion field: a blank name would be an invisible row,
  // and deleting it would take every tape without a category with it.
  setup.before_write = [](framework::UpdateForm&) {
    if (!framework::Trimmed(CAT.CATEGORY.GetString()).empty()) return true;
    screen::SelectField(category_field::kCategory);
    screen::Current().Beep(kRefusedBeepHz, kRefusedBeepMs);
    return false;
  };
  AlertHelpAndCalendarKeys();
  framework::UpdateForm form(std::move(setup));
  form.Run();
}

}  // namespace sermora
