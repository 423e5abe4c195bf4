// Screen bindings onto fields of the record buffer, so that forms edit the record in place.
#pragma once

#include <string>

#include "platform/screen/form.h"
#include "platform/store/field.h"

namespace deckrun {

// A STRING field of a record buffer, as fixed-width text.
screen::Binding BindStringField(const store::Field& field);

// Runs the choice-field assignment (ASSIGNMENU) for choice field number `form_field` on a STRING
// field of the record buffer.
void AssignChoice(int form_field, const store::Field& field);

}  // namespace deckrun
