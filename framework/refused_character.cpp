/*
 * Picks one of three refusal texts by how many plain letters stand in for the character, and shows
 * it through the global MESSAGE_LINE.
 */
#include "framework/refused_character.h"

#include "framework/center_text.h"
#include "framework/globals.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/text/plain_letters.h"

namespace framework {

std::string RefusedCharacterText(char32_t character) {
  const std::string plain = text::PlainLetters(character);
  if (plain.size() == 1) return "Accented " + plain + " not stored: type " + plain;
  if (!plain.empty()) return "Letter not stored: type " + plain;
  return "Character cannot be stored";
}

void TellRefusedCharacter(char32_t character) {
  kits::Chirp();
  MESSAGE_LINE = CenteredText(RefusedCharacterText(character), kMessageLineWidth);
  // The new MESSAGE_LINE text is brought to the screen by this redraw.
  screen::ShowDisplayFieldsOnScreen();
}

}  // namespace framework
