#include "platform/kits/floating_pointer.h"
#include "platform/kits/kit_state.h"
#include "platform/screen/screen.h"

namespace kits {

namespace {

// The arrow's position in the floating set for what the mouse is doing.
std::size_t ArrowPosition(const KitState& kit) {
  if (kit.dragging) return 2;
  if (kit.left_down) return 1;
  return 0;
}

bool DrawsArrow(const KitState& kit) {
  return kit.floating_on && kit.character_set[14] != 0 && kit.shared->requests.floating_arrow;
}

}  // namespace

void RefreshPointer() {
  screen::Screen& screen = screen::Current();
  KitState& kit = MouseKitState();
  DrawnPointer wanted;
  if (kit.pointer_visible && kit.pointer_row >= 1 && kit.pointer_column >= 1) {
    const screen::Cell under = screen.CellAt(kit.pointer_row, kit.pointer_column);
    wanted = {true, kit.pointer_row, kit.pointer_column, under};
    if (DrawsArrow(kit)) {
      const std::size_t arrow = ArrowPosition(kit);
      wanted.cell.ch = kit.character_set[arrow];
      wanted.cell.glyph = FloatingGlyph(arrow);
    } else {
      wanted.cell.attr = static_cast<uint8_t>(under.attr ^ kit.display.pointer_xor);
    }
  }
  // The idle loop asks many times a second; only a change reaches the screen.
  if (kit.drawn_pointer && *kit.drawn_pointer == wanted) return;
  screen.ClearOverlay();
  if (wanted.shown) screen.SetOverlay(wanted.row, wanted.column, wanted.cell);
  kit.drawn_pointer = wanted;
}

}  // namespace kits
