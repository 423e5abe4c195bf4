/*
 * Keeps records in a map by position, beside an ordered set of (encoded key, position) pairs whose
 * order is the key order. Seeks set the walk's state without reading; Next and Previous then look
 * up the neighbouring pair, and Load fills the buffer from it. Add, Rewrite and Erase must change
 * map and set together, because Ordinal and the walk look up in one what they found in the other.
 */
#include "framework/browse_memory_cursor.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/text/name_order.h"

namespace framework {
namespace {

constexpr std::size_t kTextWidth = 40;

// Blank-padded to the width and in name order, as a record file's key that ignores case holds it.
std::string SortKeyPadded(std::string_view text) {
  std::string padded(kTextWidth, ' ');
  // Text past 40 characters is cut, so texts that differ only after that get equal keys.
  padded.replace(0, std::min(text.size(), kTextWidth), text.substr(0, kTextWidth));
  return text::SortKey437(padded);
}

// Big-endian with the sign bit flipped, so that numbers compare as bytes.
std::string EncodeNumber(int32_t number) {
  // The flip turns -1 into 0x7FFFFFFF and 0 into 0x80000000, so -1 sorts before 0; without it
  // negative numbers would sort last.
  uint32_t bits = static_cast<uint32_t>(number) ^ 0x80000000u;
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
  return out;
}

}  // namespace

std::string MemoryCursor::EncodeFirst(const MemoryRecord& record) const {
  return kind_ == FirstComponentKind::Text ? SortKeyPadded(record.text)
                                           : EncodeNumber(record.number);
}

std::string MemoryCursor::EncodeKey(const MemoryRecord& record) const {
  return EncodeFirst(record) + SortKeyPadded(record.detail);
}

int32_t MemoryCursor::Add(const MemoryRecord& record) {
  int32_t position;
  if (!free_positions_.empty()) {
    position = free_positions_.back();
    free_positions_.pop_back();
  } else {
    // With no freed slot waiting, positions 1 to n are all in use, so the highest plus one is new.
    position = records_.empty() ? 1 : records_.rbegin()->first + 1;
  }
  records_[position] = record;
  order_.insert({EncodeKey(record), position});
  buffer_position_ = position;
  buffer_generation_ = ++generations_[position];
  return position;
}

bool MemoryCursor::Rewrite(int32_t position, const MemoryRecord& record) {
  auto found = records_.find(position);
  if (found == records_.end()) return false;
  // The old pair has to go first: its key is computed from the stored record, and once that is
  // overwritten the pair could no longer be found.
  order_.erase({EncodeKey(found->second), position});
  found->second = record;
  order_.insert({EncodeKey(record), position});
  return true;
}

bool MemoryCursor::Erase(int32_t position) {
  auto found = records_.find(position);
  if (found == records_.end()) return false;
  order_.erase({EncodeKey(found->second), position});
  records_.erase(found);
  free_positions_.push_back(position);
  return true;
}

void MemoryCursor::SeekStart() { SeekEntry({}); }

void MemoryCursor::SeekEnd() {
  walk_ = {};
  walk_returned_ = false;
  walk_at_end_ = true;
}

void MemoryCursor::SeekEntry(const CursorEntry& entry) {
  walk_ = {entry.key, entry.position};
  walk_returned_ = false;
  walk_at_end_ = false;
}

// Position 0 sorts below the real positions, which start at 1, so Next finds the first of several
// records with this key.
void MemoryCursor::SeekBufferKey() { SeekEntry({EncodeKey(buffer_), 0}); }

void MemoryCursor::SeekFirstComponent(std::string_view value) {
  MemoryRecord probe;
  if (kind_ == FirstComponentKind::Text) {
    probe.text = std::string(value);
  } else {
    // A value that does not start with a number leaves the probe at 0.
    std::from_chars(value.data(), value.data() + value.size(), probe.number);
  }
  // Blank pads below every letter and digit, so the first entry with that first component comes
  // first whatever its second component.
  SeekEntry({EncodeFirst(probe) + std::string(2 * kTextWidth, '\0'), 0});
}

void MemoryCursor::SeekOrdinal(int64_t ordinal) {
  if (ordinal < 1) ordinal = 1;
  if (ordinal > Count()) {
    SeekEnd();
    return;
  }
  auto it = order_.begin();
  std::advance(it, ordinal - 1);
  SeekEntry({it->first, it->second});
}

void MemoryCursor::Load(const Entry& entry) {
  ++reads_;
  walk_ = entry;
  walk_returned_ = true;
  walk_at_end_ = false;
  buffer_ = records_.at(entry.second);
  buffer_position_ = entry.second;
  buffer_generation_ = generations_[entry.second];
  current_ = {entry.first, entry.second};
}

int32_t MemoryCursor::Next() {
  if (walk_at_end_) return 0;
  // The walk is kept as a value, not an iterator, so it can go on even if the entry it stands on
  // has been erased.
  auto it = walk_returned_ ? order_.upper_bound(walk_) : order_.lower_bound(walk_);
  if (it == order_.end()) {
    SeekEnd();
    return 0;
  }
  Load(*it);
  return it->second;
}

int32_t MemoryCursor::Previous() {
  auto it = walk_at_end_ ? order_.end() : order_.lower_bound(walk_);
  if (it == order_.begin()) {
    // Running off the front leaves the walk at the start, so a following Next returns the first
    // entry.
    SeekStart();
    return 0;
  }
  --it;
  Load(*it);
  return it->second;
}

bool MemoryCursor::Read(int32_t position) {
  auto found = records_.find(position);
  if (found == records_.end()) return false;
  ++reads_;
  // The walk is left alone here, so a read by position does not change what Next or Previous
  // returns.
  buffer_ = found->second;
  buffer_position_ = position;
  buffer_generation_ = generations_[position];
  current_ = {EncodeKey(found->second), position};
  return true;
}

int64_t MemoryCursor::Ordinal(int32_t position) {
  auto found = records_.find(position);
  if (found == records_.end()) return 0;
  auto it = order_.find({EncodeKey(found->second), position});
  return std::distance(order_.begin(), it) + 1;
}

void MemoryCursor::ClearBuffer() { buffer_ = {}; }

}  // namespace framework
