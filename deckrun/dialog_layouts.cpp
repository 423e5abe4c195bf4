/*
 * Builds the two print windows as form data that the dialogs open. Each function starts from a
 * shadowed window, adds the frame, the fixed texts and the buttons, then lists the fields and ties
 * mouse clicks to them. A field's number is its place in the fields list counted from 1, so each
 * list must keep the order of print_field or date_field.
 */
#include "deckrun/dialog_layouts.h"

#include "deckrun/deckrun_globals.h"
#include "deckrun/window_style.h"

namespace deckrun {

screen::FormLayout PrintDirectionLayout() {
  constexpr int kHeight = 11, kWidth = 38;
  const uint8_t window = style::colour::Attr(style::colour::White, style::colour::Blue);
  screen::FormLayout layout = style::ShadowedWindow(kHeight, kWidth, window);
  style::AddDialogFrame(layout, kHeight, kWidth, window, " Print Direction ");
  layout.decorations.push_back(screen::FixedText{3, 5, "Print to Device:", 0});
  layout.decorations.push_back(screen::FixedText{5, 4, "Leave blank to print to printer", 0});
  layout.decorations.push_back(screen::FixedText{6, 9, "(S) to print to screen,", 0});
  layout.decorations.push_back(screen::FixedText{7, 4, "(filename.ext) to print to file.", 0});
  layout.decorations.push_back(style::Button(9, 10, "   Ok   "));
  layout.decorations.push_back(style::Button(9, 22, " Cancel "));
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(3, 22, "@S12",
                         screen::BindText(PRINT_DESTINATION, static_cast<int>(kDestinationWidth)),
                         style::kEditingColour, style::kEditingColour),
      screen::HiddenField(),
  };
  // The spot covers row 3, columns 22 to 33, the 12 characters that @S12 shows; it has to move
  // with the entry field.
  layout.hot_spots = {{3, 22, 1, 12, print_field::kDestination}};
  return layout;
}

// The entry fields are bound to the caller's two numbers, so both must outlive the form opened
// from this layout.
screen::FormLayout DateRangeLayout(int32_t& start_entry, int32_t& end_entry) {
  constexpr int kHeight = 8, kWidth = 32;
  screen::FormLayout layout = style::ShadowedWindow(kHeight, kWidth, style::kFormColour);
  style::AddDialogFrame(layout, kHeight, kWidth, style::kFormColour, " Date Range ");
  layout.decorations.push_back(screen::FixedText{3, 7, "Start Date:", 0});
  layout.decorations.push_back(screen::FixedText{4, 7, "End Date  :", 0});
  layout.decorations.push_back(style::Button(6, 6, "   Ok   "));
  layout.decorations.push_back(style::Button(6, 20, " Cancel "));
  // The completion field (4) stands ahead of the commands pause (5), so going forward from the end
  // date reaches completion without stopping at the pause.
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(3, 19, "@P##/##/##P", screen::BindNumber(start_entry),
                         style::kFormValueColour, style::kEditingColour),
      screen::EntryField(4, 19, "@P##/##/##P", screen::BindNumber(end_entry),
                         style::kFormValueColour, style::kEditingColour),
      screen::HiddenField(),
      screen::PauseField(),
      style::MessageLineField(7, 2, style::kFormMessageColour),
  };
  layout.hot_spots = {{3, 19, 1, 8, date_field::kStart}, {4, 19, 1, 8, date_field::kEnd}};
  return layout;
}

}  // namespace deckrun
