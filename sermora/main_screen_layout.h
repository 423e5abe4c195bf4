// The fixed picture of Sermora's main screen (menu bar, heading box, the cassette, the F9 hint)
// and the label preview painted on the cassette.
#pragma once

#include "platform/screen/screen.h"
#include "sermora/label_preview.h"

namespace sermora {

// Screen places of the main screen.
inline constexpr int kTableTopRow = 7;
inline constexpr int kTableLeftColumn = 2;
inline constexpr int kTableRows = 17;
inline constexpr int kTableWidth = 20;
inline constexpr int kLocatorRow = 3;
inline constexpr int kLocatorColumn = 3;

// Colours.
inline constexpr uint8_t kMenuBarColour =
    screen::colour::Attr(screen::colour::Black, screen::colour::LightGrey);
inline constexpr uint8_t kTableBarColour = kMenuBarColour;
inline constexpr uint8_t kScreenColour =
    screen::colour::Attr(screen::colour::LightGrey, screen::colour::Black);
inline constexpr uint8_t kCassetteColour =
    screen::colour::Attr(screen::colour::Brown, screen::colour::Black);
inline constexpr uint8_t kChurchColour =
    screen::colour::Attr(screen::colour::Yellow, screen::colour::Black);

// A menu word of the bar on row 1: its text as shown (the capital is the hot letter), its column
// and the word it reports when chosen.
struct MenuItem {
  const char* text;
  int column;
  const char* word;
};
inline constexpr MenuItem kMenuItems[] = {
    {"Add", 2, "ADD"},
    {"Change", 7, "CHANGE"},
    {"Delete", 15, "DELETE"},
    {"caTegory", 23, "CATEGORY"},
    {"laUncher", 33, "LAUNCHER"},
    {"Labels", 43, "LABELS"},
    {"Name", 51, "NAME"},
    {"aBout", 63, "ABOUT"},
    {"Quit", 70, "QUIT"},
    {"Help", 76, "HELP"},
};

// Draws everything of the main screen that never changes: clears the screen first.
void DrawMainScreen(screen::Screen& screen);

// Paints the label preview for one tape on the cassette (title, speaker line, set, church name
// in yellow, category).
void DrawLabelPreview(screen::Screen& screen, const LabelPreview& preview);

}  // namespace sermora
