// What a program and the mouse kit exchange: the five blocks a program hands to the kit's reset,
// and the kit's reading of them.
//
// The program owns the blocks and passes the same ones at every reset. The kit exchange is the
// kit's window into the program: the program's requests, the kit's report, the check-box and
// radio marks both draw, and the last mouse event. The click place and the clicked word are
// filled by the kit. The hot-word table and the display settings are read at each reset and kept
// by the kit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kits {

// Mouse events that end an accept step without carrying a key.
inline constexpr int16_t kEventNone = 0;
inline constexpr int16_t kEventScrollBar = 90;  // the thumb was dragged or the bar clicked
inline constexpr int16_t kEventTableRow = 91;   // a row of a table was clicked
inline constexpr int16_t kEventRestart = -1;    // the screen is to restart its loop

// The key the kit stuffs to end the wait for a mouse event that carries no key.
inline constexpr int kMouseEventKey = 14;

// What the last click did; cleared by ClearMouseEvent().
struct MouseEventRecord {
  int16_t code = kEventNone;  // kEvent... above
  bool carried_key = false;   // the stuffed key is the event itself (false: it only ends the wait)
  int16_t thumb_row = 0;      // event 90: screen row of the thumb
  int16_t table_row = 0;      // event 91: the clicked row, 1 = the table's first row
  int16_t clicked_field = 0;  // number of the field clicked, 0 none
  int16_t option_position = 0;  // 1-based option of a choice field clicked, 0 none
  bool double_click = false;    // the click was the second of a double click
};

// What the program asks of the kit; the kit reads them when it needs them.
struct KitRequests {
  bool keep_screen = false;     // false: a reset paints the kit's background over the whole screen
  bool floating_arrow = false;  // the floating pointer is an arrow (false: the block pointer)
  bool click_as_key = false;    // the next button press ends a wait (right button = Esc); cleared
                                // by the press that does so
};

// What the kit tells the program.
struct KitReport {
  bool debug_mode = true;       // a file "DEBUG" existed at the last reset; true before any reset
  bool mouse_present = false;   // the terminal reports the mouse
  int16_t highlight_field = 0;  // the field that has the highlight in the accepting form
  std::string hot_word;         // last clicked or named word, upper case, at most 20 characters
  bool marks_need_redraw = false;    // RedrawToggleMarks has marks to bring up to date
  bool blanking_suppressed = false;  // mouse activity keeps the screen from blanking
};

// Check box and radio marks, 3 characters each, as forms show them and the kit redraws them.
struct ToggleMarks {
  std::string radio_off = "( )";
  std::string radio_on = std::string("(") + '\x07' + ")";
  std::string check_off = "[ ]";
  std::string check_on = "[X]";
};

// Block 1: the kit exchange.
struct KitExchange {
  KitRequests requests;
  KitReport report;
  ToggleMarks marks;
  MouseEventRecord event;
};

// Block 3: the click place. The kit keeps the screen row and column of the last click here.
struct ClickPlace {
  int16_t row = 0, column = 0;
};

// Block 4: the clicked word. The kit keeps the last clicked word here as it stood on the screen
// (upper and lower case as shown), blank-padded to 30 characters.
struct ClickedWord {
  std::string text = std::string(30, ' ');
};
inline constexpr std::size_t kClickedWordWidth = 30;
inline constexpr std::size_t kHotWordWidth = 20;

// Block 2, read: one word and the key code its click stuffs (a pseudo-key 1..31 or a key code).
struct HotWord {
  std::string word;  // upper case, trailing blanks removed
  int key = 0;
};
inline constexpr int kHotWordEntries = 32;
inline constexpr int kHotWordEntryBytes = 9;

// Reads a hot-word block: entries of 7 word characters (blank padded) and a keystroke in the
// keyboard BIOS form, low byte first. A trailing part shorter than an entry is ignored, as are
// entries with a blank word or a keystroke no keyboard can produce.
std::vector<HotWord> ReadHotWordBlock(std::span<const uint8_t> block);

// Block 5, read: the display settings (30 bytes). Bytes this kit does not use are kept for the
// program and listed as such.
struct DisplaySettings {
  uint8_t background_char = 0xB0;   // byte 1: painted over the screen at a reset (keep-screen off)
  uint8_t background_attr = 0x07;   // byte 3
  uint8_t shadow_attr = 0x07;       // byte 4: colour of a window's shadow
  uint8_t track_char = 0xB1;        // byte 5: the scroll bar's track
  uint8_t empty_track_char = 0xB1;  // byte 6: the track while the file is empty
  uint8_t track_attr = 0x0F;        // byte 7
  uint8_t arrow_attr = 0x0F;        // byte 8: the scroll bar's arrows
  uint8_t thumb_attr = 0x0F;        // byte 9
  uint8_t pointer_xor = 0x77;       // bytes 10 and 11 joined: the block pointer flips these bits
  bool sound_on = true;             // byte 15: 0 silences the chirp
  uint8_t shade_char = 0xB0;        // the character of a shaded shadow (same byte as byte 1)
};
inline constexpr std::size_t kDisplaySettingsBytes = 30;

// Reads a display-settings block; missing bytes keep the values above.
DisplaySettings ReadDisplaySettings(std::span<const uint8_t> block);

}  // namespace kits
