/*
 * Keeps pages in order of use in order_, with pages_ mapping each number to its list node, so a
 * look-up, a move to the front and an eviction need no search of the list.
 */
#include "platform/store/page_cache.h"

namespace store {

std::shared_ptr<Page> PageCache::Find(uint32_t number) {
  if (recent_ && recent_->number == number) return recent_;
  auto it = pages_.find(number);
  if (it == pages_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  recent_ = *it->second;
  return recent_;
}

void PageCache::Insert(std::shared_ptr<Page> page) {
  if (recent_ && recent_->number == page->number) recent_ = page;
  auto it = pages_.find(page->number);
  if (it != pages_.end()) {
    *it->second = page;
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  order_.push_front(page);
  pages_[page->number] = order_.begin();
  while (pages_.size() > capacity_ && !order_.empty()) Evict();
}

void PageCache::Evict() {
  // A hit on recent_ does not move its page forward, so that page can be the one dropped.
  if (recent_ && recent_->number == order_.back()->number) recent_.reset();
  pages_.erase(order_.back()->number);
  order_.pop_back();
}

void PageCache::Clear() {
  recent_.reset();
  pages_.clear();
  order_.clear();
}

void PageCache::SetCapacity(size_t capacity) {
  capacity_ = capacity < 1 ? 1 : capacity;
  while (pages_.size() > capacity_) Evict();
}

}  // namespace store
