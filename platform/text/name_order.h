// The order names are read in, for keys that ignore letter case: an accented letter sorts with
// its base letter (É with E), Ñ as a letter of its own between N and O, digits, punctuation and
// blanks where they stand in code page 437 (the blank below every letter and digit, so blank
// padding keeps "ABC" before "ABCD"). Names that differ only in their accents stay distinct, the
// unaccented one first. Key files are ordered by it: changing it reorders every stored key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The sort weight of one code-page-437 character: equal for the two cases of a letter and for
// every accented form of a base letter. The blank is 0x20 and code 0 is 0, as before.
uint8_t SortWeight437(uint8_t c);

// Writes the sort key of n characters into out, 2n bytes that compare as plain bytes in name
// order: the n sort weights, then the n characters in upper case, which break the ties between
// accented forms so that the key is as distinct as the name ignoring case.
void WriteSortKey437(const uint8_t* text, std::size_t n, uint8_t* out);

// The sort key of text (twice its length).
std::string SortKey437(std::string_view text);

}  // namespace text
