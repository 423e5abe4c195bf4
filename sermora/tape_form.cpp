#include <cstdint>

#include "framework/globals.h"
#include "framework/update_form.h"
#include "platform/input/keycodes.h"
#include "platform/screen/accept.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/tape_form_layout.h"

namespace sermora {
namespace {

// The typed category must name a CATEGORY record (letter case aside); a blank one, an unknown one
// or the lookup key asks the user to pick. Returns true when the pick table must open; REQACTION
// is then 4 (select), its value before is in saved_action, and the next window opens at the
// field after the category.
bool CategoryNeedsPick(framework::UpdateForm& form, int16_t& saved_action) {
  CAT.CATEGORY = TAP.CATEGORY.GetString();
  const bool forced = framework::LASTKEY == key::PseudoLookup;
  const bool blank = TAP.CATEGORY.Trimmed().empty();
  if (!forced && !blank && CAT.GetByKey(CategoryFile::CATEGORYK1).ok()) return false;
  CAT.CATEGORY = TAP.CATEGORY.GetString();  // the pick table starts at the typed name
  saved_action = framework::REQACTION;
  framework::REQACTION = framework::kActionSelect;
  if (framework::KEEP_WINDOW_PLACE == 0 && form.open_form() != nullptr) {
    const screen::Rect next = form.open_form()->FieldRect(tape_field::kTime);
    framework::WINDOW_ROW = static_cast<int16_t>(next.row);
    framework::WINDOW_COLUMN = static_cast<int16_t>(next.column);
  }
  return true;
}

void CheckCategory(framework::UpdateForm& form) {
  int16_t saved_action = framework::REQACTION;
  if (!CategoryNeedsPick(form, saved_action)) return;
  screen::SELECT(tape_field::kCategory);
  CATEGORYT1();
  if (framework::REQACTION == framework::kActionNone) {
    TAP.CATEGORY = CAT.CATEGORY.GetString();
    screen::DISPLAY();
    screen::SELECT(tape_field::kTime);
  }
  framework::REQACTION = saved_action;
}

}  // namespace

void TAPEF1() {
  HelpTopicScope help("003");
  framework::UpdateFormSpec spec;
  spec.window = TapeFormSpec();
  spec.record_name = "Label";
  spec.procedure_name = "TAPEF1";
  spec.file = &TAP;
  spec.first_data_field = tape_field::kTitle;
  spec.delete_confirm_field = tape_field::kDeleteConfirmation;
  spec.field_completed = [](framework::UpdateForm& form, int field) {
    if (field == tape_field::kCategory) CheckCategory(form);
  };
  framework::UpdateForm form(std::move(spec));
  form.Run();
}

}  // namespace sermora
