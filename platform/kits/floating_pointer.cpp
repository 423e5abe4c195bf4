#include "platform/kits/floating_pointer.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/kits/kit_state.h"
#include "platform/screen/screen.h"

namespace kits {

char32_t FloatingGlyph(std::size_t position) {
  static constexpr std::array<char32_t, kCursorCodes> kGlyphs = {
      U'\u2196',                        // pointer at rest: north-west arrow
      U'\u21D6',                        // a button held: double north-west arrow
      U'\u2195',                        // dragging the thumb: up-down arrow
      U'\u2196', U'\u2196', U'\u2196',  // further pointer shapes draw as the arrow at rest
      U'\u2612', U' ',  // check box on: a ballot box with X, then the mark's blank right half
      U'\u2610', U' ',  // check box off: an empty ballot box
      U'\u25C9', U' ',  // radio button on: a fisheye bullet
      U'\u25CB', U' ',  // radio button off: a white circle
  };
  return position < kGlyphs.size() ? kGlyphs[position] : U' ';
}

bool FloatingPointerPossible() {
  const term::Backend* terminal = screen::Current().backend();
  return input::HasMouse() && terminal != nullptr && terminal->DrawsUtf8();
}

int SwitchFloatingPointerOn(std::span<const uint8_t> character_set) {
  if (character_set.size() < kCursorCharacterSetBytes) return 0;
  if (!FloatingPointerPossible()) return 0;
  KitState& kit = MouseKitState();
  std::copy_n(character_set.begin(), kCursorCharacterSetBytes, kit.character_set.begin());
  kit.floating_on = true;
  kit.shared->report.marks_need_redraw = true;
  RefreshPointer();
  return 1;
}

void SwitchFloatingPointerOff() {
  KitState& kit = MouseKitState();
  if (!kit.floating_on) return;
  kit.floating_on = false;
  kit.shared->report.marks_need_redraw = false;
  RefreshPointer();
}

bool FloatingPointerOn() { return MouseKitState().floating_on; }

char32_t MarkGlyph(uint8_t code) {
  const KitState& kit = MouseKitState();
  if (!kit.floating_on) return 0;
  for (std::size_t i = kFirstMarkCode; i < kCursorCodes; ++i) {
    if (kit.character_set[i] == code) return FloatingGlyph(i);
  }
  return 0;
}

}  // namespace kits
