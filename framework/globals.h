// The program-wide variables that the standard procedures and both programs share. Each holds the
// value named beside it when the program starts; ResetGlobals() puts every one back (tests use it).
// Texts are blank-padded to their stated width; use SetText() to store into them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kits/kit_exchange.h"

namespace framework {

// Widths of the text globals.
inline constexpr std::size_t kHotWordWidth = 20;
inline constexpr std::size_t kMessageLineWidth = 30;
inline constexpr std::size_t kMarkWidth = 3;

// Field numbers 1..32 can be check boxes or radio buttons; higher numbers never are.
inline constexpr int kToggleFieldCount = 32;

// ---- Table and form state -------------------------------------------------------------------

// 0: how the next fill of a table goes: where its first build starts (3 the last page) or how a
// refresh redraws it (1 only the current row, 3 the last page); see RunBrowseTable.
extern uint8_t& NEXT_TABLE_FILL;
extern std::string& HOTWORD;  // 20 blanks: last clicked word, left-justified, upper case

// ---- Idle loop state ------------------------------------------------------------------------

extern int32_t& LAST_KEY_TIME;  // 0: time of day (hundredths) of the last key seen by the idle loop
extern int32_t& LOWEST_FREE_MEMORY;        // 1048576: lowest free memory seen while a form waited
extern int16_t& BOTH_SHIFTS_HELD_SECONDS;  // 0: idle seconds in a row with both Shift keys down
// false each: TOGGLE_FIELDS[n - 1] is true when field n is a check box or radio button (Space
// toggles).
extern std::array<bool, kToggleFieldCount>& TOGGLE_FIELDS;
extern bool& CREATE_MISSING;  // false: true lets OpenOneFile create a data file that does not exist
extern bool& CURSOR_KIT;      // true: the floating mouse cursor kit is in use
extern bool& CURSOR_ARROW;    // true: floating arrow cursor; false a standard block cursor
extern bool& USE_CACHE;       // true: tables may ask for a read cache; OpenProgramFiles clears it

// Check box and radio button marks, 3 characters each. Plain forms at start; replaced by the
// floating cursor kit's redefined characters when that kit is switched on. They lie inside the
// mouse kit exchange (MOUSE_KIT_EXCHANGE.marks), so the kit draws the same marks.
extern std::string& RADIO_OFF_MARK;  // "( )"
extern std::string& RADIO_ON_MARK;   // "(" + character 7 + ")"
extern std::string& CHECK_OFF_MARK;  // "[ ]"
extern std::string& CHECK_ON_MARK;   // "[X]"

// ---- The five blocks handed to the mouse kit's reset ---------------------------------------

extern kits::KitExchange& MOUSE_KIT_EXCHANGE;  // 1: requests, report, marks, event; debug mode on
extern std::vector<uint8_t>& MOUSE_HOT_WORDS;  // 2: the hot-word table, 32 entries of 9 bytes
extern kits::ClickPlace& LAST_CLICK_PLACE;     // 3: row and column of the last click, 0 and 0
extern kits::ClickedWord& LAST_CLICKED_WORD;   // 4: the last clicked word as shown, 30 blanks
extern std::vector<uint8_t>& MOUSE_SETTINGS;   // 5: the kit's display settings, 30 bytes

// ---- Menus ----------------------------------------------------------------------------------

extern uint8_t& HOT_LETTER_COLOR;  // 4 (red): colour of a menu bar's hot letters
// Blanks: CHECK_MARKS[n - 1] is "X" when check-box field n is ticked, blank when not.
extern std::array<char, kToggleFieldCount>& CHECK_MARKS;

// ---- Windows and forms ----------------------------------------------------------------------

extern std::string& MESSAGE_LINE;  // 30 blanks: the action or error text shown on every form

// ---- Screen blanker -------------------------------------------------------------------------

inline constexpr int32_t kBlankDelaySeconds = 300;          // idle time before the screen blanks
inline constexpr int32_t kBoxMoveIntervalHundredths = 300;  // the moving box jumps every 3 s

// Puts every variable above back to its start value, and the accept step's state
// (ResetAcceptState), so that a test or a program run starts as the program does.
void ResetGlobals();

// Stores value into a text global of the given width: cut when longer, blank-padded when shorter.
void SetText(std::string& slot, std::string_view value, std::size_t width);

// The text without trailing blanks (comparisons of texts ignore them).
std::string_view Trimmed(std::string_view text);

// True when field number n (1..32) is marked as a check box or radio button.
bool IsToggleField(int field);

}  // namespace framework
