// The checksum of key pages, journal entries and declarations: the same value whatever the
// length, the alignment or the split into pieces, equal to the bit-at-a-time definition.
#include "platform/store/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

uint32_t BitwiseCrc(const uint8_t* data, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

TEST(Crc32Test, MatchesTheDefinitionForEveryLengthAlignmentAndSplit) {
  EXPECT_EQ(store::Crc32(std::string_view("123456789")), 0xCBF43926u);
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(9000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n : {4080u, 4095u, 4096u, 4097u, 8191u, 8960u}) lengths.push_back(n);
  for (size_t length : lengths) {
    for (size_t start : {0u, 1u, 3u, 8u, 15u}) {
      const uint8_t* data = bytes.data() + start;
      const uint32_t expected = BitwiseCrc(data, length);
      ASSERT_EQ(store::Crc32(data, length), expected) << length << " from " << start;
      const size_t cut = length * 2 / 3;
      ASSERT_EQ(store::Crc32(data + cut, length - cut, store::Crc32(data, cut)), expected)
          << length << " cut at " << cut;
    }
  }
}

}  // namespace
