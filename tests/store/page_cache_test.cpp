// The key page cache: least recently used pages leave first, it never holds more than its
// capacity, and a page found a moment ago is never answered after it was replaced, evicted or
// dropped.
#include "platform/store/page_cache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using store::Page;
using store::PageCache;

std::shared_ptr<Page> MakePage(uint32_t number, uint8_t mark) {
  auto page = std::make_shared<Page>();
  page->number = number;
  page->bytes[0] = mark;
  return page;
}

TEST(PageCacheTest, KeepsAtMostItsCapacityAndEvictsTheLeastRecentlyUsed) {
  PageCache cache(3);
  for (uint32_t n = 1; n <= 3; ++n) cache.Insert(MakePage(n, 0));
  ASSERT_NE(cache.Find(1), nullptr);  // 1 is now the most recent; 2 the least
  cache.Insert(MakePage(4, 0));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.Find(2), nullptr);
  for (uint32_t n : {1u, 3u, 4u}) EXPECT_NE(cache.Find(n), nullptr) << n;
  cache.SetCapacity(1);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.Find(4), nullptr);
  for (uint32_t n = 10; n < 1000; ++n) cache.Insert(MakePage(n, 0));
  EXPECT_EQ(cache.size(), 1u);
}

TEST(PageCacheTest, APageFoundLastIsNotAnsweredOnceItIsReplacedEvictedOrDropped) {
  PageCache cache(2);
  cache.Insert(MakePage(5, 1));
  ASSERT_EQ(cache.Find(5)->bytes[0], 1);

  cache.Insert(MakePage(5, 2));  // read again after a change
  EXPECT_EQ(cache.Find(5)->bytes[0], 2);

  cache.Insert(MakePage(6, 0));
  cache.Insert(MakePage(7, 0));  // 5 was least recently used
  EXPECT_EQ(cache.Find(5), nullptr);
  cache.Insert(MakePage(5, 3));
  EXPECT_EQ(cache.Find(5)->bytes[0], 3);

  cache.Clear();
  EXPECT_EQ(cache.Find(5), nullptr);
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
