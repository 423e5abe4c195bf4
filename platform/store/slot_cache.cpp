#include "platform/store/slot_cache.h"

#include <algorithm>

namespace store {

uint8_t* SlotCache::PlaceFor(uint32_t position) {
  if (capacity_ == 0) return nullptr;
  const size_t at = position % capacity_;
  tags_[at].position = 0;  // what was there is being overwritten
  return slots_.get() + at * slot_length_;
}

void SlotCache::Keep(uint32_t position) {
  if (capacity_ == 0) return;
  tags_[position % capacity_] = {position, generation_};
}

void SlotCache::Forget(uint32_t position) {
  if (capacity_ == 0) return;
  Tag& tag = tags_[position % capacity_];
  if (tag.position == position) tag.position = 0;
}

void SlotCache::Clear() {
  if (++generation_ == 0) {
    // After four thousand million drops the generations come round again: start afresh.
    std::fill(tags_.get(), tags_.get() + capacity_, Tag{});
    generation_ = 1;
  }
}

void SlotCache::Resize(uint32_t slot_length, uint32_t slot_count) {
  if (slot_length == 0) return;
  const size_t ceiling = max_bytes_ / (slot_length + sizeof(Tag));
  // Grow in steps that at least double, so a file that grows by one record at a time is not
  // re-sized at every addition.
  const size_t wanted = std::max<size_t>({size_t{slot_count}, 2 * capacity_, 256});
  const size_t capacity = std::min(wanted, ceiling);
  ceiling_ = ceiling;
  if (capacity == capacity_ && slot_length == slot_length_) return;
  slot_length_ = slot_length;
  capacity_ = capacity;
  // The slots are not cleared: a place counts only once its tag says so.
  slots_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_ * slot_length_);
  tags_ = std::make_unique<Tag[]>(capacity_);
  generation_ = 1;
}

}  // namespace store
