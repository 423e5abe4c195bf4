// The window of the tape form: it lies over the main screen's cassette with its fields on the
// label lines, and most of it is transparent so the cassette stays visible around them.
#pragma once

#include <string>

#include "platform/screen/form.h"
#include "platform/screen/window.h"

namespace sermora {

// Field numbers of the tape form, in visiting order.
namespace tape_field {
inline constexpr int kFirst = 1;  // hidden first field
inline constexpr int kTitle = 2;
inline constexpr int kSpeaker = 3;
inline constexpr int kDate = 4;
inline constexpr int kSetNumber = 5;
inline constexpr int kSetTotal = 6;
inline constexpr int kCategory = 7;
inline constexpr int kTime = 8;
inline constexpr int kMessage = 9;  // display field of the message line
inline constexpr int kPrompt = 10;  // display field of the prompt line
inline constexpr int kDeleteConfirmation = 11;
inline constexpr int kCompletion = 12;  // the last field, as every update form's
}  // namespace tape_field

inline constexpr int kTapeFormRow = 7;
inline constexpr int kTapeFormColumn = 23;

// The prompt line: the prompt of the field being entered, centred in 33 columns at window row 13.
inline constexpr int kPromptRow = 13;
inline constexpr int kPromptColumn = 21;
inline constexpr int kPromptWidth = 33;

// The prompt of a data field (2..8); "" for any other field.
const char* TapeFieldPrompt(int field);

// The form over the TAPES record buffer and the message line. The prompt line shows the prompt
// of the field the cursor is in each time the form is displayed.
screen::FormLayout TapeFormLayout();

// The prompt line's text for the field the cursor is in: its prompt centred in 33 columns.
std::string PromptLineText(int current_field);

}  // namespace sermora
