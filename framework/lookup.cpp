#include "framework/lookup.h"

#include "framework/accept_step.h"
#include "framework/globals.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"

namespace framework {
namespace {

bool IsBlank(const store::Field& field) { return Trimmed(field.GetString()).empty(); }

// The next window opens at the field after the one just completed, so the list lies beside it.
void PlaceNextWindowBesideTheField() {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return;
  int field = screen::AcceptedField();
  int next = field < form->FieldCount() ? field + 1 : field;
  screen::Rect place = form->FieldRect(next);
  if (place.width == 0) place = form->FieldRect(field);
  AcceptStepState().next_window = {place.row, place.column};
}

}  // namespace

int LookUpRelatedRecord(store::Field lookup_key_field, store::Field form_field,
                        store::RecordFile& file, size_t key, int accepted_key) {
  lookup_key_field.SetString(form_field.GetString());
  bool pick = accepted_key == key::PseudoLookup || IsBlank(form_field) || !file.GetByKey(key).ok();
  if (!pick) return 0;
  // Forget the current record, keeping the typed value in the buffer for the table's start.
  file.ForgetCurrent();
  PlaceNextWindowBesideTheField();
  return 1;
}

bool LookupField(store::Field lookup_key_field, store::Field form_field, store::RecordFile& file,
                 size_t key, int accepted_key, const std::function<FormResult()>& pick_table) {
  if (LookUpRelatedRecord(lookup_key_field, form_field, file, key, accepted_key) == 0) return true;
  const bool picked = pick_table && pick_table().done();
  if (picked) {
    form_field.SetString(lookup_key_field.GetString());
    screen::ShowFieldsOnScreen();
  }
  return picked;
}

}  // namespace framework
