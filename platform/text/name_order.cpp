#include "platform/text/name_order.h"

#include <array>

#include "platform/text/base_letters.h"
#include "platform/text/letter_case.h"

namespace text {
namespace {

constexpr uint8_t kCapitalNTilde = 0xA5;  // Ñ

// The character whose weight a character shares: its base letter in upper case, Ñ for ñ and Ñ.
uint8_t Head(uint8_t c) {
  const uint8_t upper = UpperCase437(c);
  if (upper == kCapitalNTilde) return kCapitalNTilde;
  return static_cast<uint8_t>(BaseLetter437(upper));
}

// The heads in code order take weights 0, 1, 2, ... with Ñ's placed right after N; fewer than
// 256 codes are heads (the lower-case and accented letters are not), so each fits a byte.
std::array<uint8_t, 256> MakeWeights() {
  std::array<uint8_t, 256> weights{};
  unsigned next = 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (c == kCapitalNTilde || Head(c) != c) continue;
    weights[c] = static_cast<uint8_t>(next++);
    if (c == 'N') weights[kCapitalNTilde] = static_cast<uint8_t>(next++);
  }
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    weights[c] = weights[Head(c)];
  }
  return weights;
}

const std::array<uint8_t, 256>& Weights() {
  static const std::array<uint8_t, 256> kWeights = MakeWeights();
  return kWeights;
}

}  // namespace

uint8_t SortWeight437(uint8_t c) { return Weights()[c]; }

void WriteSortKey437(const uint8_t* text, std::size_t n, uint8_t* out) {
  const std::array<uint8_t, 256>& weights = Weights();
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = weights[text[i]];
    out[n + i] = UpperCase437(text[i]);
  }
}

std::string SortKey437(std::string_view text) {
  std::string key(2 * text.size(), '\0');
  WriteSortKey437(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                  reinterpret_cast<uint8_t*>(key.data()));
  return key;
}

}  // namespace text
