// Letter case in code page 437: the one fold that keys, key lookups and every comparison of key
// text use, so that names differing only in case (Église, église) are one name everywhere. Also
// used for names that match whatever their case: file names, help topics, field and key names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The upper case of one code-page-437 character: the ASCII letters and the accented letters that
// have both forms in the code page (ç Ç, ü Ü, é É, ä Ä, å Å, æ Æ, ö Ö, ñ Ñ). Every other code is
// itself. Key files are ordered by it: changing it reorders every stored key.
uint8_t UpperCase437(uint8_t c);

// Every character of text in upper case.
std::string UpperCased437(std::string_view text);

// True when a and b hold the same bytes once letters are taken in one case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace text
