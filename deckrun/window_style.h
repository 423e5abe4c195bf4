// The look Deckrun's pop-up windows share (the definition form, the Print Direction and Date
// Range dialogs, the notice box and the "Sending " window): their common colours and the parts
// their forms are declared from. Coordinates are window-relative.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/form.h"
#include "platform/screen/screen.h"

namespace deckrun::style {

namespace colour = screen::colour;

// A window's title text, bright white on black.
inline constexpr uint8_t kTitleColour = colour::Attr(colour::White, colour::Black);
// The rest of the row a form's title stands on.
inline constexpr uint8_t kTitleRowColour = colour::Attr(colour::White, colour::Magenta);
// Command words ("   Ok   ") and the options of choice fields.
inline constexpr uint8_t kButtonColour = colour::Attr(colour::Black, colour::LightGrey);
// A text or date field while it is being typed into.
inline constexpr uint8_t kEditingColour = colour::Attr(colour::Black, colour::LightGrey);
// The cyan forms (definition entry, date range): body, field values, message line.
inline constexpr uint8_t kFormColour = colour::Attr(colour::White, colour::Cyan);
inline constexpr uint8_t kFormValueColour = colour::Attr(colour::Yellow, colour::Cyan);
inline constexpr uint8_t kFormMessageColour = colour::Attr(colour::Blue, colour::Cyan);

// A window of height rows by width columns in attr, declared one column wider and one row taller
// so that the shadow OpenWindow draws falls inside it.
screen::FormLayout ShadowedWindow(int height, int width, uint8_t attr);

// The frame of the print dialogs, height by width: a title row in kTitleRowColour with the title
// at column 3, full blocks down both sides and a bottom edge of lower-half blocks, in attr.
void AddDialogFrame(screen::FormLayout& layout, int height, int width, uint8_t attr,
                    std::string_view title);

// The title at row 1, column 3, in kTitleColour.
screen::Decoration Title(std::string_view title);

// A command word at its place, in kButtonColour.
screen::Decoration Button(int row, int column, std::string_view label);

// The form's message line (MESSAGE_LINE, 30 columns), shown only.
screen::Field MessageLineField(int row, int column, uint8_t attr);

}  // namespace deckrun::style
