// Accented letters of code page 437 and the plain capital each is written on: the one table that
// name order and accent-blind matching share, drawn from the plain letters of their Unicode forms.
#pragma once

namespace text {

// The unaccented capital of an accented letter of code page 437 ('E' for é, É, è, ê and ë; 'N'
// for ñ and Ñ); any other code (a plain letter, æ, ß, a symbol) is itself.
char BaseLetter437(unsigned char c);

}  // namespace text
