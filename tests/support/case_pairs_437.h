// Every pair of letters that code page 437 holds in both cases, found from the Unicode letters
// the codes stand for (not from the program's own table): the 26 ASCII pairs and the accented
// Latin letters whose other case the code page also has. The Greek codes are the page's maths
// signs (sum, micro, phi as the empty set) and are no letters of names.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/code_page_437.h"

namespace test_support {

// (lower, upper) codes.
inline std::vector<std::pair<uint8_t, uint8_t>> CasePairs437() {
  std::vector<std::pair<uint8_t, uint8_t>> pairs;
  for (int code = 0x20; code <= 0xFF; ++code) {
    const char32_t lower = text::Cp437ToUnicode(static_cast<uint8_t>(code));
    char32_t upper = 0;
    if (lower >= U'a' && lower <= U'z') upper = lower - 0x20;
    // Latin-1's small letters sit 0x20 above their capitals (the division sign and the two
    // letters without a capital there aside).
    if (lower >= 0xE0 && lower <= 0xFE && lower != 0xF7) upper = lower - 0x20;
    if (upper == 0) continue;
    if (std::optional<uint8_t> upper_code = text::UnicodeToCp437(upper)) {
      pairs.emplace_back(static_cast<uint8_t>(code), *upper_code);
    }
  }
  return pairs;
}

}  // namespace test_support
