// A typed character the data files cannot hold (code page 437 has no Ó, no euro sign): the user
// is told which and what to type instead.
#pragma once

#include <string>

namespace framework {

// The message line's text for it: "Accented O not stored: type O" for Ó, "Letter not stored:
// type OE" for Œ, "Character cannot be stored" for anything with no plain letters (and for 0,
// a character the terminal did not name). At most kMessageLineWidth characters.
std::string RefusedCharacterText(char32_t character);

// The refusal as the programs give it: the kit's chirp, and the text on the message line of the
// form in front (what is being typed in its fields stays).
void TellRefusedCharacter(char32_t character);

}  // namespace framework
