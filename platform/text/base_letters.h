// Code-page-437 characters as their base letters, without accents and in one case: the one
// table that name order and accent-blind matching share ("Pere" finds "Père", "nino" finds
// "NIÑO"; É sorts with E), drawn from the plain letters of their Unicode forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The base letters of one code-page-437 character in upper case: "E" for é and É, "N" for ñ,
// "AE" for æ, "SS" for ß. Any other character is its upper case (UpperCase437): a symbol, a
// digit, a Greek letter stay themselves.
std::string_view BaseLetters437(uint8_t c);

// The same where one letter is wanted: the unaccented capital of an accented letter ('E' for é,
// É, è, ê and ë; 'N' for ñ and Ñ); a plain character, or one with no single base letter (æ,
// ß), is itself.
char BaseLetter437(unsigned char c);

// Every character of text as its base letters.
std::string BaseLettered437(std::string_view text);

}  // namespace text
