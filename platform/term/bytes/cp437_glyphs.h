// How the code-page-437 characters of the screen are drawn on a terminal. The table to Unicode
// is platform/text's; a cell may carry a glyph of its own instead (term::Cell::glyph).
#pragma once

#include <cstdint>
#include <optional>

namespace term {

// The standard Unicode glyph of a code-page-437 code, as a DOS screen shows it: 0 is a blank,
// 1..31 and 127 are the screen's picture characters (smileys, arrows, the house), 255 is a
// no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// The code-page-437 code (128..254) of a character typed on the terminal, if the code page has
// it. ASCII, controls and the picture characters give nothing: those never come from typing.
std::optional<uint8_t> TypedCharacterToCp437(char32_t character);

// What to draw in a locale without UTF-8: either a line-drawing character of the terminal's
// alternate set (named by its usual letter: 'q' horizontal line, 'l' upper left corner, ...)
// or a plain ASCII approximation.
struct NarrowGlyph {
  char character = ' ';
  bool alternate_set = false;
};
NarrowGlyph NarrowFallback(uint8_t code);

}  // namespace term
