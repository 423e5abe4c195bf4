/*
 * Folds case by looking each byte up in a table computed at compile time, independent of the
 * locale. Every function here reads that one table, so a change to it reaches conversion,
 * comparison and key order alike.
 */
#include "platform/text/letter_case.h"

#include <array>
#include <utility>

namespace text {
namespace {

constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 'A');
  // Lower-case letters of code page 437 that have an upper-case form in it.
  constexpr std::pair<uint8_t, uint8_t> kPairs[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90},
                                                    {0x84, 0x8E}, {0x86, 0x8F}, {0x91, 0x92},
                                                    {0x94, 0x99}, {0xA4, 0xA5}};
  // é (0x82) becomes É (0x90); è (0x8A) has no capital in the code page, so it stays as the
  // identity fill left it.
  for (auto [lower, upper] : kPairs) table[lower] = upper;
  return table;
}

constexpr auto kUpper = MakeUpperTable();

}  // namespace

uint8_t UpperCase437(uint8_t c) { return kUpper[c]; }

std::string UpperCased437(std::string_view text) {
  std::string out(text);
  // The inner cast matters because a plain char may be signed: 0x82 would index as a negative
  // number.
  for (char& c : out) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kUpper[static_cast<uint8_t>(a[i])] != kUpper[static_cast<uint8_t>(b[i])]) return false;
  }
  return true;
}

}  // namespace text
