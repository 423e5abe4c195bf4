#include "framework/locator.h"

#include <string_view>
#include <vector>

#include "framework/date_entry.h"
#include "platform/dates/time_of_day.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/screen.h"

namespace framework {
namespace {

bool IsLocatorKey(int key) { return key::IsPrintable(key) || key == key::Backspace; }

int32_t LeadingNumber(std::string_view text) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Takes the next key when it is one for the locator; any other key stays where it was, in front
// of everything typed after it. (The keyboard offers no look at a key without taking it, so the
// keys ready now are taken and stuffed back in their order.) A click among them keeps the kit's
// record of it in waiting_click.
int TakeLocatorKey(std::optional<kits::MouseEventRecord>& waiting_click) {
  int key = input::AskKey();
  if (IsLocatorKey(key)) return key;
  std::vector<int> ahead{key};
  try {
    while (static_cast<int>(ahead.size()) < input::kKeyBufferSize && input::KeyWaiting()) {
      ahead.push_back(input::AskKey());
    }
  } catch (const input::EndOfInput&) {
    // The terminal is gone; the next wait reports it again, after the keys put back are used.
  }
  for (int waiting : ahead) {
    input::StuffKey(waiting);
    if (waiting == kits::kMouseEventKey) waiting_click = kits::Exchange().event;
  }
  return 0;
}

// Waits until more than the pause has passed or a key is waiting; returns the waiting key when
// it belongs to the locator, else 0.
int NextKeyWithinPause(std::optional<kits::MouseEventRecord>& waiting_click) {
  int32_t start = dates::TimeOfDay();
  while (dates::ElapsedHundredths(start, dates::TimeOfDay()) <= kLocatorPauseHundredths) {
    if (input::KeyWaiting()) return TakeLocatorKey(waiting_click);
  }
  return 0;
}

}  // namespace

bool LocatorType(LocatorState& state, int key) {
  bool date = state.date_flag == -1;
  if (state.replace_on_type && key::IsPrintable(key)) {
    state.text.clear();
    state.length = 0;
  }
  state.replace_on_type = false;
  if (key::IsPrintable(key)) {
    if (state.length < state.capacity) {
      state.text.resize(static_cast<size_t>(state.length));
      state.text.push_back(static_cast<char>(key));
      ++state.length;
      if (date && (state.length == 2 || state.length == 5) && state.length < state.capacity) {
        state.text.push_back('/');
        ++state.length;
      }
    }
    return true;
  }
  if (key == key::Backspace) {
    if (state.length > 0) {
      --state.length;
      state.text.resize(static_cast<size_t>(state.length));
      if (date && (state.length == 3 || state.length == 6) && state.text.back() == '/') {
        --state.length;
        state.text.resize(static_cast<size_t>(state.length));
      }
    }
    return true;
  }
  state.text.clear();
  state.length = 0;
  return false;
}

std::string LocatorSearchValue(const LocatorState& state) {
  std::string text = state.text.substr(0, static_cast<size_t>(state.length));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text == "0") text.clear();
  if (state.date_flag != -1) return text;
  if (text.empty()) return "0";
  std::string_view typed = text;
  int32_t month = LeadingNumber(typed.substr(0, 2));
  int32_t day = typed.size() < 4 ? 1 : LeadingNumber(typed.substr(3, 2));
  int32_t entry = month * 100 + day;
  if (typed.size() >= 7) entry = entry * 100 + LeadingNumber(typed.substr(6, 2));
  return std::to_string(DayNumberOfTypedDate(entry));
}

int HandleLocatorKey(LocatorState& state, int key, const LocatorPlace& place, BrowseCursor& cursor,
                     int32_t& position, const std::function<void()>& redisplay) {
  screen::Screen& screen = screen::Current();
  if (state.restart) {
    state.restart = false;
    state.date_flag = place.is_date ? -1 : place.key_field_length;
    state.text.clear();
    state.length = 0;
    state.replace_on_type = false;
    if (redisplay) redisplay();
    screen.SetCursor(place.row, place.column);
    screen.ShowCursor(!place.start_field_current);
    return 0;
  }
  for (;;) {
    LocatorType(state, key);
    if (redisplay) redisplay();
    screen.SetCursor(place.row, place.column + state.length);
    if (state.length == 0) return 0;
    key = NextKeyWithinPause(state.waiting_click);
    if (key == 0) break;
  }
  cursor.SeekFirstComponent(LocatorSearchValue(state));
  int32_t found = cursor.Next();
  if (found == 0) {
    cursor.SeekEnd();
    found = cursor.Previous();
    if (found == 0) return 0;
  }
  position = found;
  // Step back before the record, so that the table's fill starts with it.
  CursorEntry entry = cursor.CurrentEntry();
  entry.position = found;
  cursor.SeekEntry(entry);
  return 1;
}

}  // namespace framework
