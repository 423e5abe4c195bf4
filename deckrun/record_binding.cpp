/*
 * Runs a choice field on a string copy of a record field, then stores the result back.
 */
#include "deckrun/record_binding.h"

#include "framework/menus.h"

namespace deckrun {

void AssignChoice(int form_field, const store::Field& field) {
  std::string value = field.GetString();
  framework::BindMenuField(form_field, value);
  field.SetString(value);
}

}  // namespace deckrun
