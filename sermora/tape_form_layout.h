// The window of the tape form: it lies over the main screen's cassette with its fields on the
// label lines, and most of it is transparent so the cassette stays visible around them.
#pragma once

#include <array>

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
inline constexpr int kCompletion = 9;
inline constexpr int kDeleteConfirmation = 10;
inline constexpr int kMessage = 11;  // display field of the message line
}  // namespace tape_field

inline constexpr int kTapeFormRow = 7;
inline constexpr int kTapeFormColumn = 23;

// The prompt line: the prompt of the field being entered, centred in 33 columns at window row 13.
inline constexpr int kPromptRow = 13;
inline constexpr int kPromptColumn = 21;
inline constexpr int kPromptWidth = 33;

// The prompt of a data field (2..8); "" for any other field.
const char* TapeFieldPrompt(int field);

// The form over the TAPES record buffer and the message line.
screen::FormSpec TapeFormSpec();

// The prompt shown centred on the prompt line, in the prompt colour, or blanked.
void ShowTapePrompt(screen::Window& window, int field);

}  // namespace sermora
