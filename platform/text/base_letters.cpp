/*
 * Folds accents and case together through a 256-entry table built on first use. The string form
 * may lengthen text, since one code can give two letters.
 */
#include "platform/text/base_letters.h"

#include <array>

#include "platform/text/code_page_437.h"
#include "platform/text/letter_case.h"
#include "platform/text/plain_letters.h"

namespace text {
namespace {

// Built once from the code page and the plain letters of its accented characters.
const std::array<std::string, 256>& Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> built;
    for (int code = 0; code < 256; ++code) {
      const uint8_t c = static_cast<uint8_t>(code);
      // ß (0xE1) is U+00DF, whose plain letters "ss" become "SS"; ASCII and symbols have none and
      // take their upper case instead.
      const std::string plain = code < 0x80 ? std::string() : PlainLetters(Cp437ToUnicode(c));
      built[c] =
          plain.empty() ? std::string(1, static_cast<char>(UpperCase437(c))) : UpperCased437(plain);
    }
    return built;
  }();
  return table;
}

}  // namespace

std::string_view BaseLetters437(uint8_t c) { return Table()[c]; }

char BaseLetter437(unsigned char c) {
  if (c < 0x80) return static_cast<char>(c);  // plain: no accent to take away
  const std::string_view letters = BaseLetters437(c);
  // Case is folded only where a base letter is found: 'a' and æ come back unchanged, so Head in
  // name_order.cpp raises the case first.
  return letters.size() == 1 ? letters[0] : static_cast<char>(c);
}

std::string BaseLettered437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += BaseLetters437(static_cast<uint8_t>(c));
  return out;
}

}  // namespace text
