// A bounded cache of key-file pages, least recently used first out. Pages are written through
// at once, so any page may be dropped at any time; callers keep a shared_ptr while they work on
// one.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace store {

inline constexpr uint32_t kPageSize = 4096;

struct Page {
  uint32_t number = 0;
  std::array<uint8_t, kPageSize> bytes{};
};

class PageCache {
 public:
  explicit PageCache(size_t capacity) : capacity_(capacity) {}
  std::shared_ptr<Page> Find(uint32_t number);
  void Insert(std::shared_ptr<Page> page);
  void Clear();
  void SetCapacity(size_t capacity);
  size_t capacity() const { return capacity_; }
  size_t size() const { return pages_.size(); }

 private:
  using Order = std::list<std::shared_ptr<Page>>;
  void Evict();

  size_t capacity_;
  Order order_;  // most recently used first
  // The page found last, answered without a look-up: a walk asks for the same leaf again and
  // again. It is always also in order_.
  std::shared_ptr<Page> recent_;
  std::unordered_map<uint32_t, Order::iterator> pages_;
};

}  // namespace store
