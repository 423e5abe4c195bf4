// The "This field is Required" box, which a form calls after each completed field.
#pragma once

#include <string_view>

namespace framework {

// fields: one character per field number (the character with code n stands for field n); empty
// means every entry field. When the field just completed is one of them, the cursor moves
// forward, and the field holds blanks (or zero, for a number or date), the box opens beside the
// field with a beep and waits for a key or a click; F1 there shows help. The cursor goes back to
// the field. Returns 1 when the box was shown, else 0.
int ShowRequiredBox(std::string_view fields);

}  // namespace framework
