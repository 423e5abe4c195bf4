#include "platform/text/base_letters.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/text/code_page_437.h"
#include "platform/text/plain_letters.h"

namespace text {
namespace {

std::array<char, 256> MakeBaseTable() {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    table[code] = static_cast<char>(code);
    // One plain letter only: a ligature (æ) or ß has no single letter to stand on.
    const std::string plain = PlainLetters(Cp437ToUnicode(static_cast<uint8_t>(code)));
    if (plain.size() != 1) continue;
    char letter = plain[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    table[code] = letter;
  }
  return table;
}

}  // namespace

char BaseLetter437(unsigned char c) {
  static const std::array<char, 256> kBase = MakeBaseTable();
  return kBase[c];
}

}  // namespace text
