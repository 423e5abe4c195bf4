/*
 * Holds the program-wide variables as members of one record and publishes each under its own name
 * as a reference into it. Code elsewhere reads and writes through those references, so a reset
 * replaces the record's contents and never the record itself. The small helpers at the end keep
 * text widths and field numbers within their limits.
 */
#include "framework/globals.h"

#include "framework/accept_step.h"
#include "framework/kit_settings.h"

namespace framework {

namespace {

std::array<char, kToggleFieldCount> BlankMarks() {
  // The braces alone would give zero bytes, which are not blanks.
  std::array<char, kToggleFieldCount> marks{};
  marks.fill(' ');
  return marks;
}

// Every global with its start value, written once: the globals are names for the parts of this
// one record, and ResetGlobals puts a fresh record in its place.
struct Globals {
  uint8_t NEXT_TABLE_FILL = 0;
  std::string HOTWORD = std::string(kHotWordWidth, ' ');

  int32_t LAST_KEY_TIME = 0;
  int32_t LOWEST_FREE_MEMORY = 1048576;
  int16_t BOTH_SHIFTS_HELD_SECONDS = 0;
  std::array<bool, kToggleFieldCount> TOGGLE_FIELDS{};
  bool CREATE_MISSING = false;
  bool CURSOR_KIT = true;
  bool CURSOR_ARROW = true;
  bool USE_CACHE = true;

  kits::KitExchange MOUSE_KIT_EXCHANGE;  // plain marks, debug mode on
  std::vector<uint8_t> MOUSE_HOT_WORDS = HotWordBlock();
  kits::ClickPlace LAST_CLICK_PLACE;
  kits::ClickedWord LAST_CLICKED_WORD;
  std::vector<uint8_t> MOUSE_SETTINGS =
      std::vector<uint8_t>(DisplaySettingsBlock().begin(), DisplaySettingsBlock().end());

  uint8_t HOT_LETTER_COLOR = 4;
  std::array<char, kToggleFieldCount> CHECK_MARKS = BlankMarks();

  std::string MESSAGE_LINE = std::string(kMessageLineWidth, ' ');
};

// Must stay above the references below: objects in one file are initialized in the order they are
// written, and the references are followed by their users as soon as they are bound.
Globals globals;

}  // namespace

uint8_t& NEXT_TABLE_FILL = globals.NEXT_TABLE_FILL;
std::string& HOTWORD = globals.HOTWORD;
int32_t& LAST_KEY_TIME = globals.LAST_KEY_TIME;
int32_t& LOWEST_FREE_MEMORY = globals.LOWEST_FREE_MEMORY;
int16_t& BOTH_SHIFTS_HELD_SECONDS = globals.BOTH_SHIFTS_HELD_SECONDS;
std::array<bool, kToggleFieldCount>& TOGGLE_FIELDS = globals.TOGGLE_FIELDS;
bool& CREATE_MISSING = globals.CREATE_MISSING;
bool& CURSOR_KIT = globals.CURSOR_KIT;
bool& CURSOR_ARROW = globals.CURSOR_ARROW;
bool& USE_CACHE = globals.USE_CACHE;
kits::KitExchange& MOUSE_KIT_EXCHANGE = globals.MOUSE_KIT_EXCHANGE;
std::vector<uint8_t>& MOUSE_HOT_WORDS = globals.MOUSE_HOT_WORDS;
kits::ClickPlace& LAST_CLICK_PLACE = globals.LAST_CLICK_PLACE;
kits::ClickedWord& LAST_CLICKED_WORD = globals.LAST_CLICKED_WORD;
std::vector<uint8_t>& MOUSE_SETTINGS = globals.MOUSE_SETTINGS;
uint8_t& HOT_LETTER_COLOR = globals.HOT_LETTER_COLOR;
std::array<char, kToggleFieldCount>& CHECK_MARKS = globals.CHECK_MARKS;
std::string& MESSAGE_LINE = globals.MESSAGE_LINE;

// These four are parts of MOUSE_KIT_EXCHANGE, so assigning a whole new exchange changes the marks
// too.
std::string& RADIO_OFF_MARK = globals.MOUSE_KIT_EXCHANGE.marks.radio_off;
std::string& RADIO_ON_MARK = globals.MOUSE_KIT_EXCHANGE.marks.radio_on;
std::string& CHECK_OFF_MARK = globals.MOUSE_KIT_EXCHANGE.marks.check_off;
std::string& CHECK_ON_MARK = globals.MOUSE_KIT_EXCHANGE.marks.check_on;

void ResetGlobals() {
  // Assigning keeps the record at its address, so every reference above stays bound and sees the
  // start values.
  globals = Globals{};
  ResetAcceptState();
}

void SetText(std::string& slot, std::string_view value, std::size_t width) {
  slot.assign(value.substr(0, width));
  slot.resize(width, ' ');
}

std::string_view Trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  // Leading blanks stay; a text of blanks only, or an empty one, gives an empty view. The result
  // points into the caller's text and must not outlive it.
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool IsToggleField(int field) {
  // The range is tested before the array is read: field 32 reads index 31, while 0 and 33 give
  // false without touching it.
  return field >= 1 && field <= kToggleFieldCount && TOGGLE_FIELDS[field - 1];
}

}  // namespace framework
