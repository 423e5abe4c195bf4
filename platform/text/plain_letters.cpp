/*
 * Looks a character up by its distance from U+00C0 in a table of 192 entries. Position is the only
 * key, so an entry added or dropped shifts the letters of everything after it. Case is kept, and a
 * caller that wants one case folds the result, as base_letters.cpp does.
 */
#include "platform/text/plain_letters.h"

#include <array>

namespace text {
namespace {

constexpr char32_t kFirstMarked = 0xC0;  // À; the table runs to U+017F (ſ)

// From U+00C0 on, one entry per character; "" where it is no letter (× and ÷).
constexpr std::array<const char*, 192> kPlain = {
    "A", "A", "A",  "A",  "A", "A", "AE", "C",  "E",  "E", "E", "E", "I",  "I",  "I", "I", "D", "N",
    "O", "O", "O",  "O",  "O", "",  "O",  "U",  "U",  "U", "U", "Y", "TH", "ss", "a", "a", "a", "a",
    "a", "a", "ae", "c",  "e", "e", "e",  "e",  "i",  "i", "i", "i", "d",  "n",  "o", "o", "o", "o",
    "o", "",  "o",  "u",  "u", "u", "u",  "y",  "th", "y", "A", "a", "A",  "a",  "A", "a", "C", "c",
    "C", "c", "C",  "c",  "C", "c", "D",  "d",  "D",  "d", "E", "e", "E",  "e",  "E", "e", "E", "e",
    "E", "e", "G",  "g",  "G", "g", "G",  "g",  "G",  "g", "H", "h", "H",  "h",  "I", "i", "I", "i",
    "I", "i", "I",  "i",  "I", "i", "IJ", "ij", "J",  "j", "K", "k", "k",  "L",  "l", "L", "l", "L",
    "l", "L", "l",  "L",  "l", "N", "n",  "N",  "n",  "N", "n", "n", "N",  "n",  "O", "o", "O", "o",
    "O", "o", "OE", "oe", "R", "r", "R",  "r",  "R",  "r", "S", "s", "S",  "s",  "S", "s", "S", "s",
    "T", "t", "T",  "t",  "T", "t", "U",  "u",  "U",  "u", "U", "u", "U",  "u",  "U", "u", "U", "u",
    "W", "w", "Y",  "y",  "Y", "Z", "z",  "Z",  "z",  "Z", "z", "s",
};

}  // namespace

std::string PlainLetters(char32_t character) {
  // The first test keeps the unsigned subtraction below from wrapping; the second ends the range
  // at U+017F.
  if (character < kFirstMarked || character >= kFirstMarked + kPlain.size()) return "";
  // Ó (U+00D3) lies 19 past the start, and entry 19 is "O".
  return kPlain[character - kFirstMarked];
}

}  // namespace text
