/*
 * Pins down two conversions with fixed tables and full sweeps: code page 437 bytes to Unicode,
 * back again and to single-byte fallbacks, and DOS attribute bytes to terminal colour pairs and
 * styles. The tables give exact results for chosen codes, and the sweeps check what a table can't
 * show, such as no two codes sharing a glyph. The colour tests go from the number swap to the
 * choice of a depth and on to the style at that depth. No test opens a terminal or leaves state
 * for another, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "platform/term/bytes/cp437_glyphs.h"
#include "platform/term/ncurses/dos_colours.h"

namespace term {
namespace {

TEST(Cp437Glyphs, KnownCodes) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x07, U'\u2022'}, {0x10, U'\u25BA'}, {0x18, U'\u2191'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0x9C, U'\u00A3'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
      {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xBB, U'\u2557'},
      {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xCD, U'\u2550'}, {0xBA, U'\u2551'}, {0xDA, U'\u250C'},
      {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
      {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << "code " << int(c.code);
  }
}

// Code 0 is left out because it shows as U+0020, the glyph of the space at 0x20, and would count
// as a repeat. 0xFF passes because it is the no-break space U+00A0.
TEST(Cp437Glyphs, EveryCodeHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<uint8_t>(code))).second) << code;
  }
}

// The first loop stops at 0xFE because 0xFF, the no-break space, belongs to the codes that must
// not map back.
TEST(Cp437Glyphs, TypedCharactersMapBackOnlyForTheUpperHalf) {
  for (int code = 0x80; code <= 0xFE; ++code) {
    auto back = TypedCharacterToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  for (int code : {0x01, 0x07, 0x1F, 0x41, 0x7F, 0xFF}) {
    EXPECT_FALSE(TypedCharacterToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))).has_value())
        << "code " << code << " is never typed";
  }
}

TEST(Cp437Glyphs, NarrowFallbackDrawsLinesAndPlainLetters) {
  struct Case {
    uint8_t code;
    char character;
    bool alternate_set;
  };
  // With alternate_set true the character is a name in the terminal's line-drawing set, not a
  // letter to print: 'l' is the upper left corner, so the double corner 0xC9 comes out as a
  // single-line one.
  const Case cases[] = {
      {0xC9, 'l', true},  {0xBB, 'k', true},  {0xC8, 'm', true},  {0xBC, 'j', true},
      {0xCD, 'q', true},  {0xBA, 'x', true},  {0xC5, 'n', true},  {0xDB, '0', true},
      {0xB1, 'a', true},  {0xF1, 'g', true},  {0x41, 'A', false}, {0x82, 'e', false},
      {0x9A, 'U', false}, {0xFF, ' ', false},
  };
  for (const Case& c : cases) {
    NarrowGlyph glyph = NarrowFallback(c.code);
    EXPECT_EQ(glyph.character, c.character) << "code " << int(c.code);
    EXPECT_EQ(glyph.alternate_set, c.alternate_set) << "code " << int(c.code);
  }
  for (int code = 0; code < 256; ++code) {
    NarrowGlyph glyph = NarrowFallback(static_cast<uint8_t>(code));
    EXPECT_TRUE(std::isprint(static_cast<unsigned char>(glyph.character))) << code;
    if (code != '?' && code != 0xA8) {  // the question mark and the inverted one
      EXPECT_NE(glyph.character, '?') << "code " << code << " has a fallback of its own";
    }
  }
}

TEST(DosColours, TerminalNumbersSwapRedAndBlue) {
  // Swapping bits 0 and 2 and keeping the bright bit gives this table: DOS 1 (blue) becomes 4, and
  // 9 (binary 1001) becomes 12 (1100).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(TerminalColour(dos), expected[dos]) << dos;
}

TEST(DosColours, DepthFromTheTerminal) {
  EXPECT_EQ(DepthFor(256, 65536), ColourDepth::Sixteen);
  EXPECT_EQ(DepthFor(16, 256), ColourDepth::Sixteen);
  EXPECT_EQ(DepthFor(16, 64), ColourDepth::Eight);
  EXPECT_EQ(DepthFor(8, 64), ColourDepth::Eight);
  EXPECT_EQ(DepthFor(8, 32), ColourDepth::None);
  EXPECT_EQ(DepthFor(0, 0), ColourDepth::None);
}

TEST(DosColours, StylesAtEachDepth) {
  struct Case {
    uint8_t attribute;
    ColourDepth depth;
    CellStyle expected;
  };
  // The pair follows from the attribute. Sixteen colours drop the blink bit, so 0xBE gives 0x3E;
  // eight colours take background times 8 plus foreground, 3 * 8 + 6 = 0x1E, and show brightness
  // as bold.
  const Case cases[] = {
      // White on blue, the usual form colours.
      {0x1F, ColourDepth::Sixteen, {0x1F, 15, 4, false, false, false}},
      {0x1F, ColourDepth::Eight, {0x0F, 7, 4, true, false, false}},
      {0x1F, ColourDepth::None, {0, 7, 0, true, false, true}},
      // Yellow on cyan, blinking.
      {0xBE, ColourDepth::Sixteen, {0x3E, 11, 6, false, true, false}},
      {0xBE, ColourDepth::Eight, {0x1E, 3, 6, true, true, false}},
      // Light grey on black stays plain without colours.
      {0x07, ColourDepth::None, {0, 7, 0, false, false, false}},
      // Dark grey (a shadow) on black: bold black at eight colours.
      {0x08, ColourDepth::Eight, {0x00, 0, 0, true, false, false}},
      // Red on light grey.
      {0x74, ColourDepth::Sixteen, {0x74, 1, 7, false, false, false}},
  };
  for (const Case& c : cases) {
    CellStyle style = StyleFor(c.attribute, c.depth);
    SCOPED_TRACE(testing::Message()
                 << "attribute " << int(c.attribute) << " depth " << static_cast<int>(c.depth));
    EXPECT_EQ(style.pair, c.expected.pair);
    if (c.depth != ColourDepth::None) {
      EXPECT_EQ(style.foreground, c.expected.foreground);
      EXPECT_EQ(style.background, c.expected.background);
    }
    EXPECT_EQ(style.bold, c.expected.bold);
    EXPECT_EQ(style.blink, c.expected.blink);
    EXPECT_EQ(style.reverse, c.expected.reverse);
  }
}

// Each pair must stand for one colour combination only, or two attributes would share colours.
TEST(DosColours, PairsAreConsistentAndInRange) {
  for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
    std::map<int, std::pair<int, int>> colours_of_pair;
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellStyle style = StyleFor(static_cast<uint8_t>(attribute), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, PairsUsed(depth));
      // emplace keeps an entry that is already there, so it->second is the combination first seen
      // with this pair.
      auto [it, fresh] =
          colours_of_pair.emplace(style.pair, std::pair{style.foreground, style.background});
      EXPECT_EQ(it->second, (std::pair{style.foreground, style.background}))
          << "pair " << style.pair << " attribute " << attribute;
    }
    // Every pair was held between 0 and PairsUsed - 1 above, so an equal count means that no
    // number in that range goes unused.
    EXPECT_EQ(static_cast<int>(colours_of_pair.size()), PairsUsed(depth));
  }
}

}  // namespace
}  // namespace term
