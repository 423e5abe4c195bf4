#include "deckrun/dialog_layouts.h"

#include "deckrun/deckrun_globals.h"
#include "framework/block_frame.h"
#include "framework/globals.h"

namespace deckrun {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr uint8_t kTitleColour = colour::Attr(colour::White, colour::Black);
constexpr uint8_t kTitleRowColour = colour::Attr(colour::White, colour::Magenta);
constexpr uint8_t kButtonColour = colour::Attr(colour::Black, colour::LightGrey);
constexpr uint8_t kEntryColour = colour::Attr(colour::Black, colour::LightGrey);

// The frame of the print windows: a title row in magenta, full blocks down both sides and a
// bottom edge of lower-half blocks.
void AddFrame(screen::FormSpec& spec, int height, int width, uint8_t attr, const char* title) {
  using framework::kFullBlock;
  using framework::kLowerHalfBlock;
  spec.decorations.push_back(screen::FilledArea{Rect{1, 1, 1, width}, ' ', kTitleRowColour});
  spec.decorations.push_back(screen::RepeatedChar{2, 1, kFullBlock, height - 1, true, attr});
  spec.decorations.push_back(screen::RepeatedChar{2, width, kFullBlock, height - 1, true, attr});
  spec.decorations.push_back(
      screen::RepeatedChar{height, 2, kLowerHalfBlock, width - 2, false, attr});
  spec.decorations.push_back(screen::FixedText{1, 3, title, kTitleColour});
}

}  // namespace

screen::FormSpec PrintDirectionSpec() {
  constexpr int kHeight = 11, kWidth = 38;
  const uint8_t window = colour::Attr(colour::White, colour::Blue);
  screen::FormSpec spec;
  spec.height = kHeight + 1;
  spec.width = kWidth + 1;
  spec.attr = window;
  AddFrame(spec, kHeight, kWidth, window, " Print Direction ");
  spec.decorations.push_back(screen::FixedText{3, 5, "Print to Device:", 0});
  spec.decorations.push_back(screen::FixedText{5, 4, "Leave blank to print to printer", 0});
  spec.decorations.push_back(screen::FixedText{6, 9, "(S) to print to screen,", 0});
  spec.decorations.push_back(screen::FixedText{7, 4, "(filename.ext) to print to file.", 0});
  spec.decorations.push_back(screen::FixedText{9, 10, "   Ok   ", kButtonColour});
  spec.decorations.push_back(screen::FixedText{9, 22, " Cancel ", kButtonColour});
  spec.fields = {
      screen::HiddenField(),
      screen::EntryField(3, 22, "@S12",
                         screen::BindText(PRINT_DESTINATION, static_cast<int>(kDestinationWidth)),
                         kEntryColour, kEntryColour),
      screen::HiddenField(),
  };
  spec.hot_spots = {{3, 22, 1, 12, print_field::kDestination}};
  return spec;
}

screen::FormSpec DateRangeSpec(int32_t& start_entry, int32_t& end_entry) {
  constexpr int kHeight = 8, kWidth = 32;
  const uint8_t window = colour::Attr(colour::White, colour::Cyan);
  const uint8_t date = colour::Attr(colour::Yellow, colour::Cyan);
  const uint8_t editing = colour::Attr(colour::Black, colour::LightGrey);
  const uint8_t message = colour::Attr(colour::Blue, colour::Cyan);
  screen::FormSpec spec;
  spec.height = kHeight + 1;
  spec.width = kWidth + 1;
  spec.attr = window;
  AddFrame(spec, kHeight, kWidth, window, " Date Range ");
  spec.decorations.push_back(screen::FixedText{3, 7, "Start Date:", 0});
  spec.decorations.push_back(screen::FixedText{4, 7, "End Date  :", 0});
  spec.decorations.push_back(screen::FixedText{6, 6, "   Ok   ", kButtonColour});
  spec.decorations.push_back(screen::FixedText{6, 20, " Cancel ", kButtonColour});
  spec.fields = {
      screen::HiddenField(),
      screen::EntryField(3, 19, "@P##/##/##P", screen::BindNumber(start_entry), date, editing),
      screen::EntryField(4, 19, "@P##/##/##P", screen::BindNumber(end_entry), date, editing),
      screen::HiddenField(),
      screen::PauseField(),
      screen::DisplayField(
          7, 2, "@S30",
          screen::BindText(framework::MESSAGE_LINE, static_cast<int>(framework::kMessageLineWidth)),
          message),
  };
  spec.hot_spots = {{3, 19, 1, 8, date_field::kStart}, {4, 19, 1, 8, date_field::kEnd}};
  return spec;
}

}  // namespace deckrun
