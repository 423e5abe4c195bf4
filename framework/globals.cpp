#include "framework/globals.h"

#include "framework/kit_settings.h"

namespace framework {

int16_t REQACTION = 0;
uint8_t TABLESTART = 0;
int16_t LASTKEY = 0;
std::string HOTWORD(kHotWordWidth, ' ');
int32_t SHOWRECORD = 0;

int32_t LAST_KEY_TIME = 0;
int32_t MIN_FREE_MEMORY = 1048576;
int16_t SHIFT_HOLD_COUNT = 0;
std::string FORM_NAME(kFormNameWidth, ' ');
int16_t ACCEPT_ACTIVE = 0;
int16_t ACCEPT_FIELD = 0;
int16_t HILITE_FIELD = 0;
int16_t MOUSE_JUMP = 0;
std::array<uint8_t, kToggleFieldCount> TOGGLE_FIELDS{};
uint8_t CREATE_MISSING = 0;
uint8_t CURSOR_KIT = 1;
uint8_t CURSOR_ARROW = 1;
uint8_t USE_CACHE = 1;

kits::SharedBlock MOUSE_BLOCK;
std::vector<uint8_t> MOUSE_HOT_WORDS = HotWordBlock();
kits::TwoWordArea MOUSE_TWO_WORDS;
kits::TextArea MOUSE_TEXT;
std::vector<uint8_t> MOUSE_SETTINGS(DisplaySettingsBlock().begin(), DisplaySettingsBlock().end());

std::string& RADIO_OFF_MARK = MOUSE_BLOCK.radio_off_mark;
std::string& RADIO_ON_MARK = MOUSE_BLOCK.radio_on_mark;
std::string& CHECK_OFF_MARK = MOUSE_BLOCK.check_off_mark;
std::string& CHECK_ON_MARK = MOUSE_BLOCK.check_on_mark;

uint8_t HOT_LETTER_COLOR = 4;
std::array<char, kToggleFieldCount> CHECK_MARKS = [] {
  std::array<char, kToggleFieldCount> marks{};
  marks.fill(' ');
  return marks;
}();

std::string MESSAGE_LINE(kMessageLineWidth, ' ');
int16_t WINDOW_ROW = 0;
int16_t WINDOW_COLUMN = 0;
int16_t RESTART_SIGNAL = 0;

void ResetGlobals() {
  REQACTION = 0;
  TABLESTART = 0;
  LASTKEY = 0;
  HOTWORD.assign(kHotWordWidth, ' ');
  SHOWRECORD = 0;
  LAST_KEY_TIME = 0;
  MIN_FREE_MEMORY = 1048576;
  SHIFT_HOLD_COUNT = 0;
  FORM_NAME.assign(kFormNameWidth, ' ');
  ACCEPT_ACTIVE = 0;
  ACCEPT_FIELD = 0;
  HILITE_FIELD = 0;
  MOUSE_JUMP = 0;
  TOGGLE_FIELDS.fill(0);
  CREATE_MISSING = 0;
  CURSOR_KIT = 1;
  CURSOR_ARROW = 1;
  USE_CACHE = 1;
  MOUSE_BLOCK = kits::SharedBlock{};  // plain marks again, debug flag non-zero
  MOUSE_HOT_WORDS = HotWordBlock();
  MOUSE_TWO_WORDS = kits::TwoWordArea{};
  MOUSE_TEXT = kits::TextArea{};
  MOUSE_SETTINGS.assign(DisplaySettingsBlock().begin(), DisplaySettingsBlock().end());
  HOT_LETTER_COLOR = 4;
  CHECK_MARKS.fill(' ');
  MESSAGE_LINE.assign(kMessageLineWidth, ' ');
  WINDOW_ROW = 0;
  WINDOW_COLUMN = 0;
  RESTART_SIGNAL = 0;
}

void SetText(std::string& slot, std::string_view value, std::size_t width) {
  slot.assign(value.substr(0, width));
  slot.resize(width, ' ');
}

std::string_view Trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool IsToggleField(int field) {
  return field >= 1 && field <= kToggleFieldCount && TOGGLE_FIELDS[field - 1] != 0;
}

}  // namespace framework
