// How the code-page-437 characters of the screen are drawn on a terminal. The table to Unicode
// is platform/text's; a glyph table starts from it and lets the floating cursor kit redraw some
// codes as other glyphs.
#pragma once

#include <array>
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

// The glyph of every code as it is drawn now. Starts as the standard table.
class GlyphTable {
 public:
  GlyphTable();
  char32_t Get(uint8_t code) const { return glyphs_[code]; }
  // Draws code as glyph from now on. A glyph of 0 goes back to the standard one.
  void Set(uint8_t code, char32_t glyph);
  // True when code is drawn differently from the standard table.
  bool IsRedefined(uint8_t code) const { return glyphs_[code] != Cp437ToUnicode(code); }

 private:
  std::array<char32_t, 256> glyphs_{};
};

}  // namespace term
