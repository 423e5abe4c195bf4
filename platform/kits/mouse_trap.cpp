/*
 * Connects the input queue, the screen and the program's shared blocks for the mouse kit.
 * ResetMouseTrap installs TranslateMouseEvents as the input pump, which empties the queue through
 * HandleMouseEvent and then refreshes the pointer. The clock calls and HandleKitHotKeys add
 * stuffed keys of their own. The state lives in one KitState, whose block pointers lead to the
 * program's blocks from ResetMouseTrap until EndMouseTrap and to the kit's own blocks otherwise.
 */
#include "platform/kits/mouse_trap.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/kits/hot_words.h"
#include "platform/kits/kit_state.h"
#include "platform/kits/screen_words.h"
#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace kits {

// Hold the result by reference. A fresh KitState points at its own blocks, so a copy would still
// point into the original.
KitState& MouseKitState() {
  static KitState kit;
  return kit;
}

namespace {

int64_t NowMs() { return platform::CurrentClock().MonotonicMs(); }

// Clearing have_last_press keeps the next press from pairing with an earlier one as a double
// click.
void ForgetMouseActivity(KitState& kit) {
  kit.dragging = false;
  kit.held_arrow = BarPart::None;
  kit.left_down = false;
  kit.have_last_press = false;
}

void PaintBackground(const DisplaySettings& display) {
  screen::Current().Fill(screen::Rect{1, 1, screen::kRows, screen::kColumns},
                         display.background_char, display.background_attr);
}

// The menu word with hot letter `letter`: a spot one or two rows high naming no field, or a word
// of a main screen's menu bar (row 1 of a full-width window at the top).
std::string MenuWordWithHotLetter(char letter) {
  const screen::Screen& shown = screen::Current();
  for (const screen::HotSpot& spot : ActiveSpots()) {
    // Spots that name a field are left out, so an Alt letter picks commands here and not entry
    // fields.
    if (spot.field != 0 || spot.height < 1 || spot.height > 2) continue;
    std::string text =
        SpotText(shown, screen::Rect{spot.row, spot.column, spot.height, spot.width}, spot.row);
    if (HotLetter(text) == letter) return text;
  }
  const screen::Window* top = screen::Window::Top();
  // Row 1 counts as a menu bar when no window is open, when the top window is full width and
  // starts there, or while a ClicksReachBeneath guard lives.
  if (MouseKitState().clicks_reach_beneath == 0 && top != nullptr &&
      (top->row() != 1 || top->width() < screen::kColumns)) {
    return {};
  }
  const screen::Rect bar{1, 1, 1, screen::kColumns};
  for (int column = 1; column <= screen::kColumns; ++column) {
    std::string word = WordAt(shown, 1, column, bar);
    if (word.empty()) continue;
    if (HotLetter(word) == letter) return word;
    // Moves to the cell after the word, and the loop's own step passes that one too: "File" found
    // at column 3 continues the search at column 8.
    column += static_cast<int>(word.size());
  }
  return {};
}

void Stuff(int key_code) { DeliverKey(key_code, true); }

}  // namespace

// The block pointers are switched first, so everything below, the pointer refresh included, works
// on the new blocks. The three referenced blocks must outlive the kit's use of them, up to
// EndMouseTrap or the next reset. The toggle-field test, the floating character set and the live
// guards are left as they were.
void ResetMouseTrap(KitExchange& shared, std::span<const uint8_t> hot_words,
                    ClickPlace& click_place, ClickedWord& text,
                    std::span<const uint8_t> display_settings) {
  KitState& kit = MouseKitState();
  kit.shared = &shared;
  kit.click_place = &click_place;
  kit.clicked_word = &text;
  kit.hot_words = ReadHotWordBlock(hot_words);
  kit.display = ReadDisplaySettings(display_settings);

  shared.report.debug_mode = MarkerFileExists("DEBUG") == 1;
  shared.report.mouse_present = input::HasMouse();
  shared.report.highlight_field = 0;
  shared.report.hot_word.clear();
  shared.report.marks_need_redraw = false;
  shared.requests.click_as_key = false;
  shared.report.blanking_suppressed = false;
  shared.event = MouseEventRecord{};
  click_place = ClickPlace{};
  text = ClickedWord{};

  kit.spots.clear();
  kit.bar.reset();
  ForgetMouseActivity(kit);
  kit.mouse_used = false;
  kit.pointer_visible = false;
  while (input::TakeMouseEvent()) {
  }
  // With no remembered pointer, RefreshPointer can't take its early return, so an overlay left on
  // the screen is cleared even though the pointer was already hidden.
  kit.drawn_pointer.reset();
  RefreshPointer();
  if (!shared.requests.keep_screen) PaintBackground(kit.display);
  input::SetMousePump([] { TranslateMouseEvents(); });
  input::SetRefusedKeyHandler([](char32_t) { Chirp(); });
}

// The pump stays installed, so events arriving later are still translated; EndMouseTrap is what
// removes it.
void ReleaseMouse() {
  KitState& kit = MouseKitState();
  ForgetMouseActivity(kit);
  kit.pointer_visible = false;
  while (input::TakeMouseEvent()) {
  }
  RefreshPointer();
}

void EndMouseTrap() {
  ReleaseMouse();
  input::SetMousePump(nullptr);
  KitState& kit = MouseKitState();
  kit.spots.clear();
  kit.bar.reset();
  // The program's blocks are not used again before the next reset hands them over.
  kit.shared = &kit.own_shared;
  kit.click_place = &kit.own_click_place;
  kit.clicked_word = &kit.own_clicked_word;
}

void ShowMousePointer() {
  MouseKitState().pointer_visible = true;
  RefreshPointer();
}

void HideMousePointer() {
  KitState& kit = MouseKitState();
  kit.pointer_visible = false;
  // A wait that asked for clicks as keys is over once the pointer is put away.
  kit.shared->requests.click_as_key = false;
  RefreshPointer();
}

void TranslateMouseEvents() {
  while (std::optional<term::MouseEvent> event = input::TakeMouseEvent()) {
    HandleMouseEvent(*event);
  }
  KitState& kit = MouseKitState();
  // Read after the queue is empty, so a field change made by a click is included. With no form
  // open the last reported field stays.
  if (const screen::OpenForm* form = screen::OpenForm::Top()) {
    kit.shared->report.highlight_field = static_cast<int16_t>(form->CurrentField());
  }
  RefreshPointer();
}

void OnEachSecond() {
  KitState& kit = MouseKitState();
  const int64_t now = NowMs();
  // The half second keeps a tick that falls just after the press from repeating at once: pressed
  // at 10.0 s, a tick at 10.3 s does nothing and one at 11.3 s stuffs the key.
  if (kit.held_arrow != BarPart::None && kit.left_down && now - kit.held_since_ms >= 500) {
    Stuff(kit.held_arrow == BarPart::UpArrow ? key::CtrlRight : key::CtrlLeft);
  }
  // mouse_used is needed because last_mouse_use_ms starts at 0, which a small clock reading would
  // take for recent use.
  kit.shared->report.blanking_suppressed =
      (kit.mouse_used && now - kit.last_mouse_use_ms < kMouseActivityHoldsScreenMs) ? 1 : 0;
}

void OnEachMinute() { MouseKitState().shared->report.mouse_present = input::HasMouse(); }

// A count lets guards nest: with two alive it falls 2, 1, 0, and the wider reach ends with the
// last one.
ClicksReachBeneath::ClicksReachBeneath() { ++MouseKitState().clicks_reach_beneath; }
ClicksReachBeneath::~ClicksReachBeneath() { --MouseKitState().clicks_reach_beneath; }

void HandleKitHotKeys(int16_t& handled) {
  if (handled == 1) return;
  const int pressed = input::CurrentKeyCode();
  if (pressed >= key::Alt('A') && pressed <= key::Alt('Z')) {
    // Relies on the Alt codes running consecutively from A to Z. A letter without a menu word goes
    // on to the key-name lookup below.
    const char letter = static_cast<char>('A' + pressed - key::Alt('A'));
    const std::string word = MenuWordWithHotLetter(letter);
    if (!word.empty()) {
      DeliverWord(word);
      handled = 1;
      return;
    }
  }
  const std::string name = KeyName(pressed);
  if (name.empty()) return;
  KitState& kit = MouseKitState();
  if (const HotWord* entry = FindHotWord(kit.hot_words, name)) {
    // Returning with handled unchanged lets the key act as itself; stuffing it again would bring
    // the same key back here.
    if (entry->key == pressed) return;  // the name stands for the key itself
    kit.shared->report.hot_word = name;
    Stuff(entry->key);
  } else {
    kit.shared->report.hot_word = name;
    Stuff(key::PseudoHotWord);
  }
  handled = 1;
}

void RegisterHotSpots(const std::vector<screen::HotSpot>& spots, int window_row,
                      int window_column) {
  KitState& kit = MouseKitState();
  kit.spots_window = InputArea();
  std::vector<screen::HotSpot>& registered = kit.spots;
  registered.clear();
  for (screen::HotSpot spot : spots) {
    // Both coordinates count from 1, hence the minus one: spot row 2 in a window at row 5 is
    // screen row 6.
    spot.row += window_row - 1;
    spot.column += window_column - 1;
    registered.push_back(spot);
  }
}

std::vector<screen::HotSpot> HotSpotsFromBytes(std::span<const uint8_t> bytes) {
  std::vector<screen::HotSpot> spots;
  for (std::size_t at = 0; at + 6 <= bytes.size(); at += 6) {
    screen::HotSpot spot;
    spot.row = bytes[at];
    spot.column = bytes[at + 1];
    spot.field = bytes[at + 3];
    spot.height = bytes[at + 4];
    spot.width = bytes[at + 5];
    spots.push_back(spot);
  }
  return spots;
}

void DrawShadow(int row, int column, int height, int width, uint8_t options,
                const std::vector<screen::HotSpot>& spots) {
  screen::Screen& shown = screen::Current();
  const DisplaySettings& display = MouseKitState().display;
  const int right_columns = (options & kShadowRight) ? ((options & kShadowWideRight) ? 2 : 1) : 0;
  std::vector<screen::Rect> areas;
  if (right_columns > 0) {
    areas.push_back({row, column + width - right_columns, height, right_columns});
  }
  // Leaves the corner to the right shadow. For a window at row 5, column 10, 4 high and 20 wide
  // with a wide right shadow, the right part covers columns 28 to 29 and the bottom part columns
  // 10 to 27 of row 8.
  if (options & kShadowBottom)
    areas.push_back({row + height - 1, column, 1, width - right_columns});
  for (const screen::Rect& area : areas) {
    if (options & kShadowShaded) {
      shown.Fill(area, display.shade_char, display.shadow_attr);
    } else {
      shown.Paint(area, display.shadow_attr);
    }
  }
  if (!spots.empty()) RegisterHotSpots(spots, row, column);
}

void ShowScrollBar(const ScrollBarGroup& group) {
  KitState& kit = MouseKitState();
  // The kit works on its own copy, so later changes to the caller's group show only after another
  // call, and the clamped thumb row is not written back.
  kit.bar = group;
  kit.bar->thumb_row = static_cast<int16_t>(ClampThumbRow(group, group.thumb_row));
  kit.bar_window = InputArea();
  DrawScrollBar(screen::Current(), *kit.bar, kit.display);
}

// The held arrow must go with the bar, since OnEachSecond repeats it without checking that a bar
// exists.
void DropScrollBar() {
  KitState& kit = MouseKitState();
  kit.bar.reset();
  kit.dragging = false;
  kit.held_arrow = BarPart::None;
}

void Chirp() {
  if (MouseKitState().display.sound_on) screen::Current().Beep(kChirpFrequency, kChirpMs);
}

// Fetch this again after a reset or EndMouseTrap, as a reference kept from before still names the
// earlier block.
KitExchange& Exchange() { return *MouseKitState().shared; }
const ClickPlace& LastClick() { return *MouseKitState().click_place; }
const ClickedWord& ClickedText() { return *MouseKitState().clicked_word; }
void ClearMouseEvent() { MouseKitState().shared->event = MouseEventRecord{}; }
void SetToggleFieldTest(std::function<bool(int field)> is_toggle) {
  MouseKitState().is_toggle_field = std::move(is_toggle);
}
bool PointerVisible() { return MouseKitState().pointer_visible; }
int PointerRow() { return MouseKitState().pointer_row; }
int PointerColumn() { return MouseKitState().pointer_column; }

}  // namespace kits
