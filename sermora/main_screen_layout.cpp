/*
 * Paints the fixed picture of the main screen, and separately writes the label texts of one tape
 * into it. Later drawing covers earlier, so frames come before what sits on them. The preview
 * draws no frame and clears nothing: it needs the picture already there, and its columns must stay
 * inside the label box and clear of the reel window.
 */
#include "sermora/main_screen_layout.h"

#include <string>
#include <string_view>

#include "framework/center_text.h"

namespace sermora {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr uint8_t kHeadingColour = colour::Attr(colour::Cyan, colour::Black);
constexpr uint8_t kTitleColour = kHeadingColour;
constexpr uint8_t kHintKeyColour = colour::Attr(colour::White, colour::Blue);

// Code page 437 drawing characters.
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF;

// The cassette: a double frame over rows 5..19, columns 38..80.
constexpr Rect kCassette{5, 38, 15, 43};
// Spans columns 40 to 78, leaving 39 and 79 free for the sprocket marks beside the cassette walls.
constexpr Rect kLabelArea{6, 40, 10, 39};  // the label inside the walls
constexpr Rect kReelWindow{9, 48, 3, 23};

void DrawMenuBar(screen::Screen& screen) {
  screen.Fill(Rect{1, 1, 1, screen::kColumns}, ' ', kMenuBarColour);
  // The main window builds its mouse hot spots from the same columns and text lengths, so words
  // and click areas move together.
  for (const MenuItem& item : kMenuItems) screen.Write(1, item.column, item.text, kMenuBarColour);
}

void DrawHeadings(screen::Screen& screen) {
  screen.Box(Rect{4, 2, 3, 20}, screen::BoxStyle::Single, kCassetteColour);
  screen.Write(5, 5, "Date", kHeadingColour);
  screen.Write(5, 14, "Time", kHeadingColour);
}

void DrawCassette(screen::Screen& screen) {
  screen.Box(kCassette, screen::BoxStyle::Double, kCassetteColour);
  // The title band in the top edge: the name centred between columns 41 and 77.
  const int title_width = 77 - 41 + 1;
  const std::string title = framework::CenteredText("SERMORA", title_width);
  // The leading blanks give the offset: 37 columns less 7 letters leave 15 on each side, so the
  // name starts at column 56 and the blanks around it break the frame at 55 and 63. The search for
  // 'S' and the 7 below are tied to this name.
  const int title_column = 41 + static_cast<int>(title.find('S'));
  screen.Write(kCassette.row, title_column - 1, " ", kCassetteColour);
  screen.Write(kCassette.row, title_column, "SERMORA", kTitleColour);
  screen.Write(kCassette.row, title_column + 7, " ", kCassetteColour);
  // The sprocket marks inside each side wall.
  for (int row = kCassette.row + 1; row < kCassette.row + kCassette.height - 1; ++row) {
    screen.Put(row, kCassette.column + 1, 'o', kCassetteColour);
    screen.Put(row, kCassette.column + kCassette.width - 2, 'o', kCassetteColour);
  }
  screen.Box(kLabelArea, screen::BoxStyle::Single, kCassetteColour);
  screen.Box(kReelWindow, screen::BoxStyle::Single, kCassetteColour);
  screen.Write(10, 50, "(  )", kCassetteColour);
  screen.Write(10, 65, "(  )", kCassetteColour);
  // The lower band, narrowing towards the bottom edge like a cassette's head opening.
  screen.Put(16, 43, '/', kCassetteColour);
  // Fills columns 44 to 74 between the slashes, which move one column outward on each row below.
  screen.Repeat(16, 44, kHorizontal, 31, kCassetteColour);
  screen.Put(16, 75, '\\', kCassetteColour);
  screen.Put(17, 42, '/', kCassetteColour);
  screen.Put(17, 52, 'o', kCassetteColour);
  screen.Put(17, 66, 'o', kCassetteColour);
  screen.Put(17, 76, '\\', kCassetteColour);
  screen.Put(18, 41, '/', kCassetteColour);
  screen.Put(18, 55, kTopLeft, kCassetteColour);
  screen.Repeat(18, 56, kHorizontal, 7, kCassetteColour);
  screen.Put(18, 63, kTopRight, kCassetteColour);
  screen.Put(18, 77, '\\', kCassetteColour);
}

void DrawHint(screen::Screen& screen) {
  constexpr std::string_view kCalendarText = "Pop up calendar";
  screen.Write(24, 2, "F9", kHintKeyColour);
  screen.Write(24, 5, kCalendarText, kScreenColour);
  // The Find key beside it, when the row has room for it before the screen's edge.
  constexpr std::string_view kFindKeyText = "Ctrl-F", kFindText = "Find a tape";
  constexpr int kFindColumn = 5 + static_cast<int>(kCalendarText.size()) + 3;
  // The key starts at column 5 + 15 + 3 = 23 and the last letter falls on 23 + 6 + 1 + 11 - 1 =
  // 40, so 40 columns are enough.
  if (kFindColumn + kFindKeyText.size() + 1 + kFindText.size() - 1 <= screen::kColumns) {
    screen.Write(24, kFindColumn, kFindKeyText, kHintKeyColour);
    screen.Write(24, kFindColumn + static_cast<int>(kFindKeyText.size()) + 1, kFindText,
                 kScreenColour);
  }
}

}  // namespace

void DrawMainScreen(screen::Screen& screen) {
  screen.Clear(kScreenColour);
  DrawMenuBar(screen);
  DrawHeadings(screen);
  DrawCassette(screen);
  DrawHint(screen);
}

void DrawLabelPreview(screen::Screen& screen, const LabelPreview& preview) {
  // Title, speaker and church come padded to 35 characters and fill columns 42 to 76; a shorter
  // text would leave the end of the previous tape's standing.
  screen.Write(7, 42, preview.title, kScreenColour);
  screen.Write(8, 42, preview.speaker, kScreenColour);
  screen.Write(10, 42, preview.set_word, kScreenColour);
  screen.Write(10, 72, preview.set_number, kScreenColour);
  screen.Write(10, 74, preview.separator, kScreenColour);
  screen.Write(10, 75, preview.set_total, kScreenColour);
  screen.Write(12, 42, preview.church, kChurchColour);
  screen.Write(14, 50, preview.category, kScreenColour);
}

}  // namespace sermora
