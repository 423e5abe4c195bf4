// The action message that an update form shows in its message line.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/form.h"

namespace framework {

// By the form's action: 1 "<name> will be Added", 2 "<name> will be Changed", 3 "Press Enter to
// Delete <name>" (the name without trailing blanks), centred in 30 characters into MESSAGE_LINE.
// Any other action leaves MESSAGE_LINE as it is.
void SetFormActionMessage(int16_t action, std::string_view record_name);

// MESSAGE_LINE as a form's message field shows it: centred in its 30 columns, whoever wrote it
// and however. The field only shows it.
screen::Binding MessageLineBinding();

}  // namespace framework
