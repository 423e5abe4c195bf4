// The kits' state inside one program (internal to platform/kits).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/kits/kit_exchange.h"
#include "platform/kits/scroll_bar.h"
#include "platform/screen/form.h"

namespace kits {

// The pointer as last drawn over the screen.
struct DrawnPointer {
  bool shown = false;
  int row = 0, column = 0;
  screen::Cell cell;
  friend bool operator==(const DrawnPointer&, const DrawnPointer&) = default;
};

struct KitState {
  // The kit's own blocks, used until a program hands over its own at ResetMouseTrap.
  KitExchange own_shared;
  ClickPlace own_click_place;
  ClickedWord own_clicked_word;
  // The blocks in force (not owned: the program's, alive while it runs, or the ones above).
  KitExchange* shared = &own_shared;
  ClickPlace* click_place = &own_click_place;
  ClickedWord* clicked_word = &own_clicked_word;

  std::vector<HotWord> hot_words;
  DisplaySettings display;

  std::vector<screen::HotSpot> spots;  // screen coordinates
  screen::Rect spots_window;           // the top window when they were registered
  std::optional<ScrollBarGroup> bar;
  screen::Rect bar_window;  // the top window when the bar was drawn
  std::function<bool(int)> is_toggle_field;
  int clicks_reach_beneath = 0;  // live ClicksReachBeneath guards

  // Pointer.
  bool pointer_visible = false;
  int pointer_row = 0, pointer_column = 0;
  bool left_down = false;
  std::optional<DrawnPointer> drawn_pointer;  // none: draw at the next refresh whatever it is
  bool stuffed_by_press = false;              // the press being translated stuffed a key

  // Scroll-bar drag and held arrows.
  bool dragging = false;
  int drag_start_row = 0;  // the thumb's row when the drag began
  int drag_row = 0;        // the row the pointer has put the thumb on since
  BarPart held_arrow = BarPart::None;
  int64_t held_since_ms = 0;

  // The last left press, for double clicks.
  bool have_last_press = false;
  int64_t last_press_ms = 0;
  int last_press_row = 0, last_press_column = 0;

  bool mouse_used = false;
  int64_t last_mouse_use_ms = 0;

  // Floating pointer.
  bool floating_on = false;
  std::array<uint8_t, 15> character_set{};
};

// The kits' state in this program, made on first use.
KitState& MouseKitState();

// Stuffs key for a mouse event (carried: the key is what the click means).
void DeliverKey(int key, bool carried);
// Records a clicked word (as shown) and stuffs what the hot-word table makes of it.
void DeliverWord(const std::string& shown_word);

// Translates one mouse event.
void HandleMouseEvent(const term::MouseEvent& event);

// Draws the pointer over the screen where it is (or removes it when hidden).
void RefreshPointer();

// The part of the screen that has the input: the top window, or the whole screen without one.
screen::Rect InputArea();

// All registered spots and those of the accepting form, in screen coordinates.
std::vector<screen::HotSpot> ActiveSpots();

}  // namespace kits
