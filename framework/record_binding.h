// Screen bindings onto fields of a record buffer, so that the forms of both programs edit the
// record in place.
#pragma once

#include "platform/screen/form.h"
#include "platform/store/field.h"

namespace framework {

// A STRING field of a record buffer, as fixed-width text.
screen::Binding BindStringField(const store::Field& field);
// A numeric field (a LONG day number, a count) of a record buffer.
screen::Binding BindNumberField(const store::Field& field);

}  // namespace framework
