// Choice fields onto fields of the record buffer (the text bindings are the framework's).
#pragma once

#include <string>

#include "platform/store/field.h"

namespace deckrun {

// Runs the choice-field assignment (BindMenuField) for choice field number `form_field` on a STRING
// field of the record buffer.
void AssignChoice(int form_field, const store::Field& field);

}  // namespace deckrun
