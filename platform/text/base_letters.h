// Code-page-437 characters as their base letters, without accents and in one case: what a search
// that ignores both compares ("Pere" finds "Père", "nino" finds "NIÑO").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The base letters of one code-page-437 character in upper case: "E" for é and É, "N" for ñ,
// "AE" for æ, "SS" for ß. Any other character is its upper case (UpperCase437): a symbol, a
// digit, a Greek letter stay themselves.
std::string_view BaseLetters437(uint8_t c);

// Every character of text as its base letters.
std::string BaseLettered437(std::string_view text);

}  // namespace text
