// Recently read data-file slots in one block of memory with a fixed ceiling. A slot has one
// place, chosen by its position (position modulo the capacity), so a lookup is a single compare
// and a newer slot simply takes the place of an older one. Dropping everything moves to a new
// generation and touches no memory, so it stays cheap however often other stations write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace store {

class SlotCache {
 public:
  // max_bytes bounds the block and its bookkeeping together.
  explicit SlotCache(size_t max_bytes) : max_bytes_(max_bytes) {}

  // The slot bytes kept for that position, or nullptr. Valid until the next Store, Prepare or
  // Clear.
  const uint8_t* Find(uint32_t position) const {
    if (capacity_ == 0) return nullptr;
    const size_t at = position % capacity_;
    const Tag& tag = tags_[at];
    if (tag.position != position || tag.generation != generation_) return nullptr;
    return slots_.get() + at * slot_length_;
  }
  // Where the slot of that position is to be read to (slot_length bytes), or nullptr when the
  // cache has no room at all. The slot counts as kept only after Keep(position).
  uint8_t* PlaceFor(uint32_t position);
  void Keep(uint32_t position);
  // Forgets the slot of one position (before it is written another way).
  void Forget(uint32_t position);
  // Forgets every slot.
  void Clear();
  // Makes room for slots of that length in a file of slot_count slots, up to the ceiling; a
  // change of size forgets every slot. Cheap when nothing changes.
  void Prepare(uint32_t slot_length, uint32_t slot_count) {
    if (slot_length != slot_length_ || (slot_count > capacity_ && capacity_ < ceiling_)) {
      Resize(slot_length, slot_count);
    }
  }

  size_t capacity() const { return capacity_; }
  size_t memory_bytes() const { return capacity_ * (slot_length_ + sizeof(Tag)); }
  size_t max_bytes() const { return max_bytes_; }

 private:
  void Resize(uint32_t slot_length, uint32_t slot_count);

  struct Tag {
    uint32_t position = 0;  // 0: the place is empty
    uint32_t generation = 0;
  };

  size_t max_bytes_;
  size_t ceiling_ = 0;  // the most slots of slot_length_ that fit in max_bytes_
  size_t capacity_ = 0;
  uint32_t slot_length_ = 0;
  uint32_t generation_ = 1;
  std::unique_ptr<uint8_t[]> slots_;
  std::unique_ptr<Tag[]> tags_;
};

}  // namespace store
