/*
 * Orders fixed-length entries by their raw bytes, as memcmp does, within a bounded buffer. Add
 * fills the buffer and has Spill write it out as a sorted run whenever it is full. Finish then
 * either sorts the buffer in place, if nothing was spilled, or spills the rest and opens a merge
 * over the runs. Read follows whichever path Finish took, so the order of calls is all Adds, one
 * Finish, then Reads.
 */
#include "platform/store/entry_sorter.h"

#include <algorithm>
#include <cstring>

namespace store {
namespace {

// Packs the first byte highest, so comparing two prefixes as integers orders them as memcmp would.
// A shorter entry is filled up with zeros: the two bytes 01 02 give 0x0102000000000000.
uint64_t Prefix(const uint8_t* entry, uint32_t length) {
  uint8_t head[8] = {};
  std::memcpy(head, entry, std::min<uint32_t>(8, length));
  uint64_t prefix = 0;
  for (uint8_t b : head) prefix = (prefix << 8) | b;
  return prefix;
}

// Each run is read back through a buffer of this size.
constexpr size_t kRunBufferBytes = size_t{64} << 10;

}  // namespace

// A sorted run in the runs file: where it is, how far it has been read, and the part in memory.
struct EntrySorter::Run {
  uint64_t offset = 0;  // of its next unread entry in the file
  uint64_t left = 0;    // entries not yet in the buffer
  std::vector<uint8_t> buffer;
  size_t at = 0;  // the current entry's offset in buffer
  const uint8_t* current() const { return buffer.data() + at; }
};

// An entry costs its own bytes plus one Item for the sort: with 24-byte entries and a 16-byte
// Item, 4,000,000 bytes hold 100,000 entries. The floor of 1024 entries applies even when
// memory_bytes is smaller than they need.
EntrySorter::EntrySorter(uint32_t entry_length, size_t memory_bytes, std::string near_path)
    : length_(entry_length),
      capacity_(std::max<size_t>(1024, memory_bytes / (entry_length + sizeof(Item)))),
      near_path_(std::move(near_path)) {}

// Defined here because destroying runs_ needs the complete Run, which the header only declares.
EntrySorter::~EntrySorter() = default;

bool EntrySorter::Less(const uint8_t* a, const uint8_t* b) const {
  return std::memcmp(a, b, length_) < 0;
}

// The spill comes before the insert, so a buffer filled exactly to capacity stays in memory unless
// another entry follows.
Status EntrySorter::Add(const uint8_t* entry) {
  if (buffer_.size() >= capacity_ * length_) {
    Status status = Spill();
    if (!status.ok()) return status;
  }
  // The whole buffer at once: it never grows by copying, and pages not yet used take no memory.
  if (buffer_.capacity() == 0) buffer_.reserve(capacity_ * length_);
  buffer_.insert(buffer_.end(), entry, entry + length_);
  ++count_;
  return Status();
}

// Sorts small items instead of moving whole entries; buffer_ keeps its order of arrival and is
// read through items_. Equal prefixes are settled by comparing the full entries.
void EntrySorter::SortBuffer() {
  const size_t n = buffer_.size() / length_;
  items_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    items_[i] = {Prefix(buffer_.data() + i * length_, length_), static_cast<uint32_t>(i)};
  }
  const uint8_t* base = buffer_.data();
  const uint32_t e = length_;
  std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return std::memcmp(base + size_t{a.index} * e, base + size_t{b.index} * e, e) < 0;
  });
}

Status EntrySorter::Spill() {
  if (buffer_.empty()) return Status();
  if (!runs_file_.is_open()) {
    // Nameless once made: a process killed meanwhile leaves nothing behind.
    std::string aside;
    Status status = CreateAside(near_path_, runs_file_, &aside);
    if (!status.ok()) return status;
    RemoveFile(aside);
  }
  SortBuffer();
  auto run = std::make_unique<Run>();
  run->offset = runs_end_;
  run->left = items_.size();
  std::vector<uint8_t> out;
  out.reserve(kRunBufferBytes);
  for (const Item& item : items_) {
    const uint8_t* entry = buffer_.data() + size_t{item.index} * length_;
    out.insert(out.end(), entry, entry + length_);
    // Writes once another entry would no longer fit: with 24-byte entries that is after 2730 of
    // them, 65,520 bytes.
    if (out.size() + length_ > kRunBufferBytes) {
      Status status = runs_file_.WriteAt(runs_end_, out.data(), out.size());
      if (!status.ok()) return status;
      runs_end_ += out.size();
      out.clear();
    }
  }
  Status status = runs_file_.WriteAt(runs_end_, out.data(), out.size());
  if (!status.ok()) return status;
  runs_end_ += out.size();
  runs_.push_back(std::move(run));
  // Keeps the allocation, so the next Adds fill the same memory.
  buffer_.clear();
  std::vector<Item>().swap(items_);
  return Status();
}

Status EntrySorter::Finish() {
  if (runs_.empty()) {
    SortBuffer();
    return Status();
  }
  Status status = Spill();
  // Gives the entry buffer back before the runs get their read buffers.
  std::vector<uint8_t>().swap(buffer_);
  if (!status.ok()) return status;
  // A whole number of entries, so none is split between two reads, and at least one when an entry
  // is longer than the buffer size.
  const size_t per_run = std::max<size_t>(length_, kRunBufferBytes / length_ * length_);
  for (auto& run : runs_) {
    const uint64_t n = std::min<uint64_t>(run->left, per_run / length_);
    run->buffer.resize(n * length_);
    status = runs_file_.ReadAt(run->offset, run->buffer.data(), run->buffer.size());
    if (!status.ok()) return status;
    run->offset += run->buffer.size();
    run->left -= n;
    run->at = 0;
    if (n > 0) heap_.push_back(run.get());
  }
  // The standard heap puts its greatest element first; the reversed compare brings the run with
  // the least entry there.
  auto greater = [this](const Run* a, const Run* b) { return Less(b->current(), a->current()); };
  std::make_heap(heap_.begin(), heap_.end(), greater);
  return Status();
}

// n must not exceed the entries still unread. Calls continue where the last one stopped, through
// served_ or through the positions kept in the runs.
Status EntrySorter::Read(uint8_t* out, uint64_t n) {
  if (runs_.empty()) {
    for (uint64_t i = 0; i < n; ++i, ++served_, out += length_) {
      std::memcpy(out, buffer_.data() + size_t{items_[served_].index} * length_, length_);
    }
    return Status();
  }
  auto greater = [this](const Run* a, const Run* b) { return Less(b->current(), a->current()); };
  for (uint64_t i = 0; i < n; ++i, out += length_) {
    if (heap_.empty()) return Status(platform::error::kInvalidDataFile, near_path_);
    // The run leaves the heap before it advances, since changing its current entry in place would
    // break the heap order.
    std::pop_heap(heap_.begin(), heap_.end(), greater);
    Run* run = heap_.back();
    std::memcpy(out, run->current(), length_);
    run->at += length_;
    if (run->at >= run->buffer.size()) {
      const uint64_t more = std::min<uint64_t>(run->left, run->buffer.size() / length_);
      // A run with nothing left is dropped and not pushed back.
      if (more == 0) {
        heap_.pop_back();
        continue;
      }
      run->buffer.resize(more * length_);
      Status status = runs_file_.ReadAt(run->offset, run->buffer.data(), run->buffer.size());
      if (!status.ok()) return status;
      run->offset += run->buffer.size();
      run->left -= more;
      run->at = 0;
    }
    std::push_heap(heap_.begin(), heap_.end(), greater);
  }
  return Status();
}

}  // namespace store
