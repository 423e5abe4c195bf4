/*
 * Builds the window descriptions for the name, category, delete, copies, label date and About
 * boxes; running them and handling keys is left to the callers. Most start from a framed window
 * and add their texts and fields. Entry fields are bound to record buffers or to the caller's
 * variables, so those variables have to outlive the open window. The order of each field list
 * gives the field numbers that the header's constants name, so the two have to change together.
 */
#include "sermora/dialog_layouts.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/center_text.h"
#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/record_binding.h"
#include "platform/text/code_page_437.h"
#include "sermora/about_maker.h"
#include "sermora/records.h"

namespace sermora {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kButtonColour = colour::Attr(colour::Black, colour::LightGrey);

screen::Binding MessageBinding() { return framework::MessageLineBinding(); }

// A window of the given place and colours framed all round; the caller adds its texts and fields.
// Row and column 0 leave the place to the window placement of the caller.
screen::FormLayout FramedWindow(const Rect& place, uint8_t window, screen::BoxStyle frame_style,
                                uint8_t frame) {
  screen::FormLayout layout;
  layout.row = place.row;
  layout.column = place.column;
  layout.height = place.height;
  layout.width = place.width;
  layout.attr = window;
  // The frame is first in the list because callers add texts that lie on its rows, such as the key
  // names of the copies box.
  layout.decorations = {
      screen::FrameBox{Rect{1, 1, place.height, place.width}, frame_style, frame},
  };
  return layout;
}

// The text cut to the room left before the window's right frame.
std::string Fit(std::string text, int column, int window_width) {
  // Text at column 4 of a window 35 wide has 31 columns, 4 to 34.
  const int room = window_width - column;  // the last column is the frame
  // A column on or past the frame leaves no room; without this test the cast below would turn a
  // negative room into a huge size.
  if (room <= 0) return std::string();
  if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
  return text;
}

// "Data: " and the working folder, where the program keeps (and at its first start made) its data
// files, so a start in the wrong folder shows. A long path keeps its end; characters the screen
// cannot show become '?'.
std::string DataFolderLine(int column, int window_width) {
  // With an error_code a folder that cannot be read does not throw: it shows as "?" and the box
  // still opens.
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error) folder = "?";
  std::string shown;
  // Each character becomes one byte of code page 437, so the sizes below count screen columns and
  // the cut cannot split a UTF-8 sequence.
  for (size_t at = 0; at < folder.size();) {
    char32_t character = 0;
    size_t length = text::DecodeUtf8(std::string_view(folder).substr(at), character);
    auto code = length ? text::UnicodeToCp437(character) : std::nullopt;
    shown += code ? static_cast<char>(*code) : '?';
    // Bytes that do not decode give length 0; stepping on by one keeps the loop moving.
    at += length ? length : 1;
  }
  const std::string label = "Data: ";
  // At column 3 of 35 the room is 32 less 6 for the label, so 26; a path of 40 characters then
  // shows as three dots and its last 23 characters.
  const size_t room = static_cast<size_t>(std::max(0, window_width - column)) - label.size();
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return label + shown;
}

}  // namespace

screen::FormLayout NameFormLayout() {
  screen::FormLayout layout =
      FramedWindow(Rect{7, 15, 6, 53}, colour::Attr(colour::White, colour::Blue),
                   screen::BoxStyle::Double, colour::Attr(colour::Yellow, colour::Blue));
  layout.decorations.push_back(
      screen::FixedText{4, 4, "Church Name:", colour::Attr(colour::LightCyan, colour::Blue)});
  // The entry works on the NAME record buffer itself; nothing here loads or saves the record.
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(4, 16, "@S35", framework::BindStringField(NAME.NAME)),
      screen::DisplayField(2, 13, "@S30", MessageBinding(),
                           colour::Attr(colour::Yellow, colour::Blue)),
      screen::HiddenField(),
  };
  // The mouse area covers the entry's 35 columns, 16 to 50, and names the field by its number,
  // which counts from 1.
  layout.hot_spots = {{4, 16, 1, 35, name_field::kName}};
  return layout;
}

screen::FormLayout CategoryFormLayout() {
  screen::FormLayout layout =
      FramedWindow(Rect{0, 0, 6, 36}, colour::Attr(colour::White, colour::Red),
                   screen::BoxStyle::Single, colour::Attr(colour::Black, colour::Red));
  layout.decorations.push_back(screen::FixedText{4, 4, "Category:", 0});
  // The pause field is number 4, the delete confirmation, and has to stay between the message and
  // the completion field, which comes last.
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(4, 13, "@S20", framework::BindStringField(CATEGORY.CATEGORY)),
      screen::DisplayField(2, 4, "@S30", MessageBinding(),
                           colour::Attr(colour::Yellow, colour::Red)),
      screen::PauseField(),
      screen::HiddenField(),
  };
  layout.hot_spots = {{4, 13, 1, 20, category_field::kCategory}};
  return layout;
}

screen::FormLayout VerifyDeleteLayout(const std::string& tapes_line) {
  const uint8_t window = colour::Attr(colour::White, colour::Red);
  const uint8_t frame = colour::Attr(colour::White, colour::Red);
  screen::FormLayout layout;
  layout.row = 8;
  layout.column = 24;
  layout.height = 11;
  layout.width = 35;
  layout.attr = window;
  // The sides start at row 2 and run 9 rows, to row 10, since the top and bottom bars already fill
  // the corners on rows 1 and 11.
  layout.decorations = {
      screen::RepeatedChar{1, 1, kFullBlock, 35, false, frame},
      screen::RepeatedChar{11, 1, kFullBlock, 35, false, frame},
      screen::RepeatedChar{2, 1, kFullBlock, 9, true, frame},
      screen::RepeatedChar{2, 35, kFullBlock, 9, true, frame},
      // The title sits on the white frame, so it is light red on grey to be read.
      screen::FixedText{1, 3, " Be Very Careful ",
                        colour::Attr(colour::LightRed, colour::LightGrey)},
      screen::FixedText{3, 3, "You are about to delete this", 0},
      screen::FixedText{4, 3, "category and all associated", 0},
      screen::FixedText{5, 3, "tapes and catalog information.", 0},
      screen::FixedText{6, 3, "Do you really want to do this?", 0},
      screen::FixedText{8, 8, "  Yes  ", kButtonColour},
      screen::FixedText{8, 20, "   No   ", kButtonColour},
  };
  constexpr int kInside = 33;  // between the block frames
  // An empty line, as when the tapes cannot be counted, adds nothing and row 10 stays free.
  if (!tapes_line.empty()) {
    // Column 2 is the first one inside the frame; "3 tapes will be deleted" has 23 characters,
    // which leaves 10 of the 33 columns to share between the two sides.
    layout.decorations.push_back(
        screen::FixedText{10, 2, framework::CenteredText(tapes_line, kInside), 0});
  }
  // The words Yes and No are only texts here: this one field waits for the key, and the caller's
  // loop decides what the key means.
  layout.fields = {screen::PauseField()};
  return layout;
}

screen::FormLayout HowManyLayout(int16_t& copies) {
  screen::FormLayout layout =
      FramedWindow(Rect{9, 29, 3, 25}, colour::Attr(colour::LightCyan, colour::Blue),
                   screen::BoxStyle::Single, colour::Attr(colour::Yellow, colour::Blue));
  layout.decorations.push_back(screen::FixedText{2, 3, "How many copies?:", 0});
  // The keys for many tapes, on the lower frame so nothing of the box moves.
  layout.decorations.push_back(screen::FixedText{3, 4, " F5 Set  F6 Dates ", 0});
  // The picture is three wide, columns 21 to 23, while the typing limit is two digits. The limit
  // is set before the field is copied into the list; a later change to count would not reach the
  // layout. AskCopyCount still checks the range after reading.
  screen::Field count = screen::EntryField(2, 21, "@N3", screen::BindNumber(copies));
  count.most_typed = 2;  // at most kMostCopies: a third digit is refused as it is typed
  layout.fields = {count};
  layout.hot_spots = {{2, 21, 1, 3, copies_field::kCopies}};
  return layout;
}

// The two dates are passed in their typed form, not as day numbers: AskLabelDates turns its day
// numbers into these entries before each showing and back after a date field is read.
screen::FormLayout LabelDatesLayout(int32_t& first_entry, int32_t& last_entry,
                                    std::string& category) {
  screen::FormLayout layout =
      FramedWindow(Rect{8, 23, 8, 36}, colour::Attr(colour::LightCyan, colour::Blue),
                   screen::BoxStyle::Single, colour::Attr(colour::Yellow, colour::Blue));
  layout.decorations.insert(layout.decorations.end(),
                            {
                                screen::FixedText{1, 3, " Labels for Dates ", 0},
                                screen::FixedText{3, 4, "From date:", 0},
                                screen::FixedText{4, 4, "To date  :", 0},
                                screen::FixedText{5, 4, "Category :", 0},
                                screen::FixedText{8, 4, " Enter prints  Esc cancels ", 0},
                            });
  layout.fields = {
      screen::EntryField(3, 15, "@P##/##/##P", screen::BindNumber(first_entry)),
      screen::EntryField(4, 15, "@P##/##/##P", screen::BindNumber(last_entry)),
      screen::EntryField(5, 15, "@S20", screen::BindText(category, 20)),
      screen::DisplayField(7, 4, "@S30", MessageBinding(),
                           colour::Attr(colour::Yellow, colour::Blue)),
  };
  // The picture ##/##/## fills 8 columns, so each date's area is 8 wide; the message field has no
  // area, as nothing is entered there.
  layout.hot_spots = {{3, 15, 1, 8, label_dates_field::kFirst},
                      {4, 15, 1, 8, label_dates_field::kLast},
                      {5, 15, 1, 20, label_dates_field::kCategory}};
  return layout;
}

screen::FormLayout AboutLayout() {
  const uint8_t maker = colour::Attr(colour::Yellow, colour::Blue);
  // Shared by the frame and the cuts below, so the texts follow when the window is made wider or
  // narrower.
  constexpr int kWidth = 35;
  screen::FormLayout layout =
      FramedWindow(Rect{5, 24, 14, kWidth}, colour::Attr(colour::LightCyan, colour::Blue),
                   screen::BoxStyle::Double, colour::Attr(colour::White, colour::Blue));
  // The maker's lines are constants defined elsewhere, so each is cut to the room at its column:
  // 31 characters from column 4, 26 from column 9. The folder line is worked out anew each time
  // the layout is built.
  layout.decorations.insert(layout.decorations.end(),
                            {
                                screen::FixedText{2, 6, "Sermora", 0},
                                screen::FixedText{3, 12, "Version 1.0", 0},
                                screen::FixedText{5, 4, Fit(kMakerNotice, 4, kWidth), maker},
                                screen::FixedText{7, 9, Fit(kMakerFirm, 9, kWidth), maker},
                                screen::FixedText{8, 9, Fit(kMakerStreet, 9, kWidth), 0},
                                screen::FixedText{9, 9, Fit(kMakerTown, 9, kWidth), 0},
                                screen::FixedText{10, 9, Fit(kMakerPhone, 9, kWidth), 0},
                                screen::FixedText{12, 14, "   Ok   ", kButtonColour},
                                screen::FixedText{13, 3, DataFolderLine(3, kWidth), 0},
                            });
  // RunBox selects field 1 and waits on it, so the box needs this field although nothing is
  // entered in it.
  layout.fields = {screen::PauseField()};
  return layout;
}

}  // namespace sermora
