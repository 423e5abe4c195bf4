#include "platform/term/bytes/cp437_glyphs.h"

#include "platform/text/code_page_437.h"

namespace term {
namespace {

// Plain approximations for a terminal without UTF-8; '\0' marks the codes drawn from the
// alternate (line-drawing) set instead, listed in kAlternate.
constexpr char kAsciiLow[33] = " ooHDCS*o0oMFdd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[129] =
    "CueaaaaceeeiiiAA"                  // 0x80
    "EaAooouuyOUcLYPf"                  // 0x90
    "aiounNao?--24!<>"                  // 0xA0
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"  // 0xB0 boxes and shades
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"  // 0xC0
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"  // 0xD0
    "aBGpSsmtFTOd8fen"                  // 0xE0
    "=\0\0\0()/=\0\0\0Vn2# ";           // 0xF0

static_assert(sizeof(kAsciiLow) == 33 && sizeof(kAsciiHigh) == 129);

struct AlternateEntry {
  uint8_t code;
  char letter;
};
// Letters of the terminal's alternate character set: q - x | l k m j corners, t u v w tees,
// n cross, a checker board, h board, 0 block, ~ bullet, f degree, g plus-minus, y <=, z >=,
// { pi, } pound, , + - . arrows.
constexpr AlternateEntry kAlternate[] = {
    {0x07, '~'}, {0x09, 'f'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'h'}, {0xB1, 'a'}, {0xB2, 'a'},
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xDC, '0'},
    {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'},
    {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'},
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return text::Cp437ToUnicode(code); }

std::optional<uint8_t> TypedCharacterToCp437(char32_t character) {
  auto code = text::UnicodeToCp437(character);
  if (!code || *code < 0x80 || *code == 0xFF) return std::nullopt;
  return code;
}

NarrowGlyph NarrowFallback(uint8_t code) {
  for (const AlternateEntry& entry : kAlternate) {
    if (entry.code == code) return {entry.letter, true};
  }
  if (code < 0x20) return {kAsciiLow[code], false};
  if (code < 0x7F) return {static_cast<char>(code), false};
  if (code == 0x7F) return {'^', false};
  char plain = kAsciiHigh[code - 0x80];
  return {plain ? plain : '?', false};
}

}  // namespace term
