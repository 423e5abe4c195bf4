// Latin letters with accents (and a few ligatures) as the plain letters a person can type
// instead, for text that must keep to a character set without them.
#pragma once

#include <string>

namespace text {

// The plain letters that stand for a Latin letter with marks: "O" for Ó, "a" for ā, "OE" for Œ,
// "ss" for ß. "" for anything else (a plain letter, a symbol, another script).
std::string PlainLetters(char32_t character);

}  // namespace text
