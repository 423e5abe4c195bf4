// The cache of data-file slots: what it keeps, what takes a place from what, that dropping it
// forgets everything, and that it never grows past its ceiling however large the file.
#include "platform/store/slot_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using store::SlotCache;

constexpr uint32_t kSlotLength = 97;

std::vector<uint8_t> SlotFor(uint32_t position) {
  std::vector<uint8_t> slot(kSlotLength);
  for (size_t i = 0; i < slot.size(); ++i) slot[i] = static_cast<uint8_t>(position * 31 + i);
  return slot;
}

void Put(SlotCache& cache, uint32_t position) {
  uint8_t* place = cache.PlaceFor(position);
  ASSERT_NE(place, nullptr);
  std::memcpy(place, SlotFor(position).data(), kSlotLength);
  cache.Keep(position);
}

bool Holds(const SlotCache& cache, uint32_t position) {
  const uint8_t* kept = cache.Find(position);
  return kept && std::memcmp(kept, SlotFor(position).data(), kSlotLength) == 0;
}

TEST(SlotCacheTest, KeepsSlotsUntilAnotherTakesTheirPlaceOrTheCacheIsDropped) {
  SlotCache cache(1 << 20);
  EXPECT_EQ(cache.Find(1), nullptr);  // nothing before the first Prepare
  cache.Prepare(kSlotLength, 1000);
  ASSERT_GE(cache.capacity(), 1000u);
  const auto capacity = static_cast<uint32_t>(cache.capacity());
  for (uint32_t p = 1; p <= 1000; ++p) Put(cache, p);
  for (uint32_t p = 1; p <= 1000; ++p) EXPECT_TRUE(Holds(cache, p)) << p;

  Put(cache, 5 + capacity);  // the same place as 5
  EXPECT_TRUE(Holds(cache, 5 + capacity));
  EXPECT_EQ(cache.Find(5), nullptr);
  EXPECT_TRUE(Holds(cache, 6));

  cache.Forget(7);
  cache.Forget(8 + capacity);  // not there: 8 stays
  EXPECT_EQ(cache.Find(7), nullptr);
  EXPECT_TRUE(Holds(cache, 8));

  // A place being read into counts as empty until it is kept.
  ASSERT_NE(cache.PlaceFor(9), nullptr);
  EXPECT_EQ(cache.Find(9), nullptr);

  cache.Clear();
  for (uint32_t p = 1; p <= 1000; ++p) EXPECT_EQ(cache.Find(p), nullptr) << p;
  Put(cache, 10);
  EXPECT_TRUE(Holds(cache, 10));
}

TEST(SlotCacheTest, GrowsWithTheFileUpToItsCeilingAndForgetsWhenItGrows) {
  struct Case {
    size_t max_bytes;
    uint32_t slot_count;
  };
  for (const Case& c : {Case{1 << 20, 10}, Case{1 << 20, 5000}, Case{1 << 20, 1000000},
                        Case{16 << 20, 4000000000u}, Case{100, 1000}}) {
    SlotCache cache(c.max_bytes);
    cache.Prepare(kSlotLength, c.slot_count);
    EXPECT_LE(cache.memory_bytes(), c.max_bytes) << c.slot_count;
    const size_t ceiling = c.max_bytes / (kSlotLength + 8);
    EXPECT_EQ(cache.capacity(), std::min<size_t>(std::max<size_t>(c.slot_count, 256), ceiling));
    if (cache.capacity() == 0) {
      EXPECT_EQ(cache.PlaceFor(1), nullptr);  // no room: reads go past the cache
      continue;
    }
    Put(cache, 1);
    const size_t before = cache.capacity();
    cache.Prepare(kSlotLength, c.slot_count);  // nothing changed: kept
    EXPECT_TRUE(Holds(cache, 1));
    cache.Prepare(kSlotLength, static_cast<uint32_t>(std::min<size_t>(before + 1, UINT32_MAX)));
    if (cache.capacity() != before) {
      EXPECT_GE(cache.capacity(), std::min(2 * before, ceiling));  // grows in big steps
      EXPECT_EQ(cache.Find(1), nullptr);
    }
    EXPECT_LE(cache.memory_bytes(), c.max_bytes);
  }
}

}  // namespace
