// The AKAMouse kit: the floating mouse pointer. It is given 14 character codes for six pointer
// shapes and the halves of the check-box and radio marks, and has the terminal draw the pointer
// and the marks it puts up as other glyphs (real arrows, boxes and bullets). Only those cells
// are drawn so (term::Cell::glyph): text holding the same codes shows as itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kits {

// The cursor character set: 14 codes, then the arrow switch (1 floating arrow, 0 block pointer).
// Positions of the codes: 0 pointer at rest, 1 pointer with a button held, 2 pointer dragging the
// scroll-bar thumb, 3..5 further pointer shapes, 6 and 7 check box on, 8 and 9 check box off,
// 10 and 11 radio button on, 12 and 13 radio button off (left half, right half).
inline constexpr std::size_t kCursorCodes = 14;
inline constexpr std::size_t kFirstMarkCode = 6;
inline constexpr std::size_t kCursorCharacterSetBytes = 15;

// The glyph a position of the set is drawn as.
char32_t FloatingGlyph(std::size_t position);

// Switches the floating pointer on: 1 when there is a mouse and the terminal draws UTF-8 (the
// pointer is then drawn as the set says, and the marks reported as needing a redraw);
// 0 otherwise, and nothing changes. A set shorter than 15 bytes is refused (0).
int SwitchFloatingPointerOn(std::span<const uint8_t> character_set);

// True when the floating pointer can be shown at all: there is a mouse and the terminal draws
// UTF-8 (in other locales its glyphs cannot be drawn, and the pointer is the block).
bool FloatingPointerPossible();

// Switches it off: the pointer is the kit's block; the marks it put up stay until the program's
// plain marks replace them (RedrawToggleMarks).
void SwitchFloatingPointerOff();

// True while the floating pointer is on.
bool FloatingPointerOn();

// The glyph a cell holding code is drawn as when the kit puts up a mark there: the glyph of
// code's position among the mark codes of the set in force; 0 when the floating pointer is off
// or code is none of them.
char32_t MarkGlyph(uint8_t code);

}  // namespace kits
