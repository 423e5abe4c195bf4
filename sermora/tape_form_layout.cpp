/*
 * Builds the window description of the tape form: position, see-through areas, fixed decorations,
 * fields bound to the TAPES buffer and clickable areas. The prompt line is not stored anywhere;
 * its binding works out the text from the current field whenever it is read. Field numbers tie the
 * parts together, so the field list, the hot spots and the prompts must change together.
 */
#include "sermora/tape_form_layout.h"

#include "framework/center_text.h"
#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/record_binding.h"
#include "platform/screen/accept.h"
#include "sermora/records.h"

namespace sermora {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr uint8_t kFormColour = colour::Attr(colour::White, colour::Black);
constexpr uint8_t kPromptCaptionColour = colour::Attr(colour::Brown, colour::Black);
constexpr uint8_t kPromptColour = colour::Attr(colour::LightMagenta, colour::Black);
constexpr uint8_t kMessageColour = colour::Attr(colour::Cyan, colour::Black);
constexpr uint8_t kRightTriangle = 0x10;

// What shows through from the cassette beneath (window coordinates).
const std::vector<Rect> kTransparent = {
    {1, 1, 12, 19}, {3, 20, 1, 35}, {4, 20, 1, 30},  {4, 51, 1, 1},  {4, 52, 2, 1},  {4, 54, 1, 1},
    {5, 20, 1, 32}, {5, 53, 2, 2},  {6, 20, 2, 35},  {8, 20, 1, 2},  {8, 53, 1, 2},  {9, 20, 1, 35},
    {10, 20, 1, 3}, {10, 53, 1, 2}, {11, 20, 2, 35}, {13, 16, 1, 5}, {13, 54, 1, 1},
};

// Cells next to the fields that would still show the preview's text.
const std::vector<Rect> kBlanked = {
    {1, 19, 1, 1}, {2, 19, 1, 1}, {2, 54, 1, 1}, {8, 19, 1, 3}, {8, 42, 1, 3}, {8, 53, 1, 2},
};

// Reading asks for the current field each time, so the text follows the cursor. The setter ignores
// its input because the prompt is display only.
screen::Binding PromptBinding() {
  return screen::Binding{[] { return PromptLineText(screen::CurrentField()); },
                         [](std::string_view) {}, nullptr, nullptr};
}

}  // namespace

// Fields without a prompt, such as the message line or the pause field, give an empty text, so the
// prompt line is blank there.
const char* TapeFieldPrompt(int field) {
  switch (field) {
    case tape_field::kTitle:
      return "Enter the label's title";
    case tape_field::kSpeaker:
      return "Enter the speaker's name";
    case tape_field::kDate:
      return "Enter the service date";
    case tape_field::kSetNumber:
      return "Enter the tape number in a set";
    case tape_field::kSetTotal:
      return "Enter the total tapes in a set";
    case tape_field::kCategory:
      return "Enter the label's category";
    case tape_field::kTime:
      return "Enter the service time ##:##xx";
    default:
      return "";
  }
}

screen::FormLayout TapeFormLayout() {
  screen::FormLayout layout;
  // Window row 1, column 1 lies at screen row 7, column 23, so the window covers rows 7 to 19 and
  // columns 23 to 76.
  layout.row = kTapeFormRow;
  layout.column = kTapeFormColumn;
  layout.height = 13;
  layout.width = 54;
  layout.attr = kFormColour;
  layout.transparent = kTransparent;
  // On row 8 the category takes columns 22 to 41 and the time 45 to 52, which leaves 19 to 21, 42
  // to 44 and 53 to 54 to fill with spaces.
  for (const Rect& cell : kBlanked) layout.decorations.push_back(screen::FilledArea{cell, ' ', 0});
  layout.decorations.push_back(
      screen::FixedText{kPromptRow, 1, "Entry Prompt =", kPromptCaptionColour});
  // The caption's 14 characters end at column 14, so the triangle follows directly at 15.
  layout.decorations.push_back(
      screen::FixedText{kPromptRow, 15, std::string(1, static_cast<char>(kRightTriangle)), 0});

  // The place in this list is the field's number in tape_field, from kFirst = 1 to kCompletion =
  // 12. A field put in between shifts all later ones.
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(1, 20, "@S35", framework::BindStringField(TAPES.TITLE)),
      screen::EntryField(2, 20, "@S25", framework::BindStringField(TAPES.SPEAKER)),
      screen::EntryField(2, 46, "@D1", framework::BindNumberField(TAPES.DATE)),
      screen::EntryField(4, 50, "@S2", framework::BindStringField(TAPES.SETNO1)),
      screen::EntryField(4, 53, "@S2", framework::BindStringField(TAPES.SETNO2)),
      screen::EntryField(8, 22, "@S20", framework::BindStringField(TAPES.CATEGORY)),
      screen::EntryField(8, 45, "@S8", framework::BindStringField(TAPES.TIME)),
      screen::DisplayField(10, 23, "@S30", framework::MessageLineBinding(), kMessageColour),
      screen::DisplayField(kPromptRow, kPromptColumn, "@S33", PromptBinding(), kPromptColour),
      screen::PauseField(),
      screen::HiddenField(),
  };
  // Row, column, height, width and field number; the first four repeat the place and size of the
  // entry field above.
  layout.hot_spots = {
      {1, 20, 1, 35, tape_field::kTitle},   {2, 20, 1, 25, tape_field::kSpeaker},
      {2, 46, 1, 8, tape_field::kDate},     {4, 50, 1, 2, tape_field::kSetNumber},
      {4, 53, 1, 2, tape_field::kSetTotal}, {8, 22, 1, 20, tape_field::kCategory},
      {8, 45, 1, 8, tape_field::kTime},
  };
  return layout;
}

// The longest prompts have 30 characters, which fits the 33 columns.
std::string PromptLineText(int current_field) {
  return framework::CenteredText(TapeFieldPrompt(current_field), kPromptWidth);
}

}  // namespace sermora
