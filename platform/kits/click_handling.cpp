// Turning the terminal's mouse events into stuffed keys and the event record.
#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/kits/hot_words.h"
#include "platform/kits/kit_state.h"
#include "platform/kits/mouse_trap.h"
#include "platform/kits/screen_words.h"
#include "platform/screen/open_form.h"
#include "platform/screen/window.h"

namespace kits {

namespace {

int64_t NowMs() { return platform::CurrentClock().MonotonicMs(); }

// The accepting form, when its window is the top one (a plain window over a form shields it).
screen::OpenForm* AcceptingForm() {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return nullptr;
  const screen::Window* top = screen::Window::Top();
  return (top == nullptr || top == &form->window()) ? form : nullptr;
}

bool IsDoubleClick(KitState& kit, int row, int column, int64_t now) {
  const bool is_double = kit.have_last_press && now - kit.last_press_ms <= kDoubleClickMs &&
                         row == kit.last_press_row && std::abs(column - kit.last_press_column) <= 1;
  // A double click is complete: a third click starts a new pair.
  kit.have_last_press = !is_double;
  kit.last_press_ms = now;
  kit.last_press_row = row;
  kit.last_press_column = column;
  return is_double;
}

const screen::HotSpot* SpotAt(const std::vector<screen::HotSpot>& spots, int row, int column) {
  for (const screen::HotSpot& spot : spots) {
    if (screen::Rect{spot.row, spot.column, spot.height, spot.width}.Contains(row, column)) {
      return &spot;
    }
  }
  return nullptr;
}

void StoreShownWord(const std::string& word) {
  std::string& text = MouseKitState().clicked_word->text;
  text = word.substr(0, kClickedWordWidth);
  text.resize(kClickedWordWidth, ' ');
}

void StartDrag(KitState& kit, int thumb_row) {
  kit.dragging = true;
  kit.drag_start_row = thumb_row;
  kit.drag_row = thumb_row;
}

void PressOnBar(KitState& kit, BarPart part, int row) {
  ScrollBarGroup& bar = *kit.bar;
  switch (part) {
    case BarPart::UpArrow:
    case BarPart::DownArrow:
      kit.held_arrow = part;
      kit.held_since_ms = NowMs();
      DeliverKey(part == BarPart::UpArrow ? key::CtrlRight : key::CtrlLeft, true);
      return;
    case BarPart::Thumb:
      StartDrag(kit, bar.thumb_row);
      return;
    case BarPart::Track:
      if (bar.record_count <= 0) return;
      bar.thumb_row = static_cast<int16_t>(ClampThumbRow(bar, row));
      DrawScrollBar(screen::Current(), bar, kit.display);
      kit.shared->event.code = kEventScrollBar;
      kit.shared->event.thumb_row = bar.thumb_row;
      DeliverKey(kMouseEventKey, false);
      // The thumb is now under the held button: moving on drags it, as from a press on it. A
      // press just beside the thumb (it moved a row since the user looked) still drags.
      StartDrag(kit, bar.thumb_row);
      return;
    case BarPart::None:
      return;
  }
}

void DragTo(KitState& kit, int row) {
  ScrollBarGroup& bar = *kit.bar;
  const auto thumb = static_cast<int16_t>(ClampThumbRow(bar, row));
  kit.drag_row = thumb;
  if (thumb == bar.thumb_row) return;
  bar.thumb_row = thumb;
  DrawScrollBar(screen::Current(), bar, kit.display);
}

// The row reported is where the pointer let the thumb go, not where the table last drew it (the
// table redraws the bar from its own arithmetic while the button is down).
void ReleaseThumb(KitState& kit) {
  kit.dragging = false;
  if (!kit.bar || kit.drag_row == kit.drag_start_row) return;
  kit.shared->event.code = kEventScrollBar;
  kit.shared->event.thumb_row = static_cast<int16_t>(kit.drag_row);
  DeliverKey(kMouseEventKey, false);
}

// The wheel steps a table: over the scroll bar's window, or over the accepting form's table.
bool WheelScrolls(const KitState& kit, int row, int column) {
  if (kit.bar && InputArea() == kit.bar_window && InputArea().Contains(row, column)) return true;
  screen::OpenForm* form = AcceptingForm();
  if (form == nullptr) return false;
  const int field = form->FieldAt(row, column);
  return field != 0 && form->Kind(field) == screen::FieldKind::Point;
}

bool ClickableKind(screen::FieldKind kind) {
  return kind == screen::FieldKind::Entry || kind == screen::FieldKind::Choice ||
         kind == screen::FieldKind::Point || kind == screen::FieldKind::Pause;
}

// A click on a table row.
void ClickOnTable(KitState& kit, screen::OpenForm& form, int field, int row, bool is_double) {
  const screen::Rect rect = form.FieldRect(field);
  const int table_row = row - rect.row + 1;
  const screen::Field* layout = form.Layout(field);
  const int filled = (layout && layout->rows.row_count) ? layout->rows.row_count() : rect.height;
  MouseEventRecord& event = kit.shared->event;
  event.clicked_field = static_cast<int16_t>(field);
  if (table_row < 1 || table_row > filled) {
    Chirp();  // an empty row of the page holds no record
    return;
  }
  if (is_double) {
    DeliverKey(key::Enter, true);
    return;
  }
  event.code = kEventTableRow;
  event.table_row = static_cast<int16_t>(table_row);
  DeliverKey(kMouseEventKey, false);
}

// A click on a field that is not a table.
void ClickOnField(KitState& kit, screen::OpenForm& form, int field, int row, int column) {
  MouseEventRecord& event = kit.shared->event;
  event.clicked_field = static_cast<int16_t>(field);
  const screen::FieldKind kind = form.Kind(field);
  if (kind == screen::FieldKind::Choice) {
    const int option = form.OptionAt(field, row, column);
    event.option_position = static_cast<int16_t>(option);
    const screen::Field* layout = form.Layout(field);
    if (option >= 1 && layout && option <= static_cast<int>(layout->options.size())) {
      const std::string& text = layout->options[option - 1].text;
      StoreShownWord(text);
      kit.shared->report.hot_word = UpperCase(text).substr(0, kHotWordWidth);
    }
  }
  if (field != form.CurrentField()) {
    form.Select(field);  // the idle loop sees the move and ends the accept step
    kit.shared->report.highlight_field = static_cast<int16_t>(field);
    return;
  }
  const bool toggles = kit.is_toggle_field && kit.is_toggle_field(field);
  if (kind != screen::FieldKind::Entry || toggles) DeliverKey(kMouseEventKey, false);
}

// The scroll bar takes clicks while the window it was drawn in is the top one.
bool BarTakesClicks(const KitState& kit, int row, int column) {
  return kit.bar && InputArea() == kit.bar_window && InputArea().Contains(row, column);
}

void LeftPress(KitState& kit, int row, int column) {
  const int64_t now = NowMs();
  const bool is_double = IsDoubleClick(kit, row, column, now);
  kit.click_place->row = static_cast<int16_t>(row);
  kit.click_place->column = static_cast<int16_t>(column);
  kit.shared->event.double_click = is_double;

  if (BarTakesClicks(kit, row, column)) {
    const BarPart part = PartAt(*kit.bar, row, column);
    if (part != BarPart::None) {
      PressOnBar(kit, part, row);
      return;
    }
  }
  const screen::Rect area = InputArea();
  const screen::Screen& shown = screen::Current();
  if (!area.Contains(row, column)) {
    // A word beneath the window on top still answers as a word (the "F9" hint under a form), but
    // the fields and spots of what lies beneath do not.
    if (!is_double)
      DeliverWord(WordAt(shown, row, column, {1, 1, screen::kRows, screen::kColumns}));
    return;
  }
  screen::OpenForm* form = AcceptingForm();
  const std::vector<screen::HotSpot> spots = ActiveSpots();
  const screen::HotSpot* spot = SpotAt(spots, row, column);
  int field = (spot && spot->field) ? spot->field : (form ? form->FieldAt(row, column) : 0);
  if (form && field >= 1 && field <= form->FieldCount() && ClickableKind(form->Kind(field))) {
    if (form->Kind(field) == screen::FieldKind::Point) {
      ClickOnTable(kit, *form, field, row, is_double);
    } else {
      ClickOnField(kit, *form, field, row, column);
    }
    return;
  }
  std::string word;
  if (spot) {
    const screen::Rect spot_rect{spot->row, spot->column, spot->height, spot->width};
    word = WordAt(shown, row, column, spot_rect);
    if (word.empty()) word = SpotText(shown, spot_rect, row);
  } else {
    word = WordAt(shown, row, column, area);
  }
  // A button double-clicked out of habit gives its command once: the second click would land
  // on whatever the first one opened (Ctrl-Enter twice completes a form, then changes the row
  // beneath). Words outside the table (a calendar day) get both clicks, the second flagged.
  if (is_double && FindHotWord(kit.hot_words, UpperCase(word)) != nullptr) {
    StoreShownWord(word);
    return;
  }
  DeliverWord(word);
}

}  // namespace

void DeliverKey(int key_code, bool carried) {
  MouseKitState().shared->event.carried_key = carried;
  MouseKitState().stuffed_by_press = true;
  input::StuffKey(key_code);
}

void DeliverWord(const std::string& shown_word) {
  KitState& kit = MouseKitState();
  StoreShownWord(shown_word);
  const WordOutcome outcome = ResolveWord(kit.hot_words, UpperCase(shown_word));
  kit.shared->report.hot_word = outcome.hot_word;
  DeliverKey(outcome.key, true);
}

screen::Rect InputArea() {
  if (MouseKitState().clicks_reach_beneath > 0)
    return screen::Rect{1, 1, screen::kRows, screen::kColumns};
  if (const screen::Window* top = screen::Window::Top()) return screen::ClipToScreen(top->rect());
  return screen::Rect{1, 1, screen::kRows, screen::kColumns};
}

std::vector<screen::HotSpot> ActiveSpots() {
  const KitState& kit = MouseKitState();
  std::vector<screen::HotSpot> spots;
  // Spots count while the window that was on top when they were registered still is.
  if (InputArea() == kit.spots_window) spots = kit.spots;
  if (screen::OpenForm* form = AcceptingForm()) {
    for (const screen::HotSpot& spot : form->HotSpots()) spots.push_back(spot);
  }
  return spots;
}

void HandleMouseEvent(const term::MouseEvent& event) {
  KitState& kit = MouseKitState();
  kit.pointer_row = event.row;
  kit.pointer_column = event.column;
  kit.mouse_used = true;
  kit.last_mouse_use_ms = NowMs();
  using Action = term::MouseEvent::Action;
  switch (event.action) {
    case Action::Move:
      if (kit.dragging && kit.bar && InputArea() == kit.bar_window) DragTo(kit, event.row);
      return;
    case Action::Release:
      if (event.button != 0) return;
      kit.left_down = false;
      kit.held_arrow = BarPart::None;
      if (kit.dragging) ReleaseThumb(kit);
      return;
    case Action::WheelUp:
    case Action::WheelDown:
      if (WheelScrolls(kit, event.row, event.column)) {
        DeliverKey(event.action == Action::WheelUp ? key::CtrlRight : key::CtrlLeft, true);
      }
      return;
    case Action::Press:
      break;
  }
  if (event.button == 2) {
    if (kit.shared->requests.click_as_key) {
      kit.shared->requests.click_as_key = false;
      DeliverKey(key::Esc, true);
    }
    return;
  }
  if (event.button != 0) return;
  kit.left_down = true;
  kit.shared->event = MouseEventRecord{};
  kit.stuffed_by_press = false;
  LeftPress(kit, event.row, event.column);
  if (kit.shared->requests.click_as_key) {
    kit.shared->requests.click_as_key = false;
    // Any press ends a wait for a key; one that meant nothing ends it as a click on nothing.
    if (!kit.stuffed_by_press) DeliverWord("");
  }
}

}  // namespace kits
