// Key entries sorted within a bound of memory, whatever their number: they are gathered in a
// buffer of fixed size; a full buffer is sorted and written as a run to a nameless file beside
// the data file, and the runs are merged as the entries are read back. A rebuild of a file of
// any size so keeps its memory bounded (and one that fits the buffer never touches the disk).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/os_file.h"
#include "platform/store/status.h"

namespace store {

// Where sorted entries are read from, in order, n at a time.
class SortedEntrySource {
 public:
  virtual ~SortedEntrySource() = default;
  // The next n entries into out (n x entry length bytes).
  virtual Status Read(uint8_t* out, uint64_t n) = 0;
};

class EntrySorter final : public SortedEntrySource {
 public:
  // memory_bytes: the most the buffer and its sort take; runs go to a file made aside of
  // near_path (a key file: a rebuild removes what a killed one left) and nameless at once.
  EntrySorter(uint32_t entry_length, size_t memory_bytes, std::string near_path);
  ~EntrySorter() override;
  Status Add(const uint8_t* entry);
  // After the last Add: sorts what is left; Read then gives every entry in ascending order.
  Status Finish();
  Status Read(uint8_t* out, uint64_t n) override;
  uint64_t count() const { return count_; }

 private:
  struct Item {
    uint64_t prefix;  // the entry's first eight bytes, so that most compares are one
    uint32_t index;
  };
  struct Run;
  void SortBuffer();
  Status Spill();
  bool Less(const uint8_t* a, const uint8_t* b) const;

  uint32_t length_;
  size_t capacity_;  // entries the buffer takes
  std::string near_path_;
  std::vector<uint8_t> buffer_;
  std::vector<Item> items_;
  uint64_t count_ = 0;
  uint64_t served_ = 0;  // entries read back from the buffer (no runs)
  OsFile runs_file_;
  uint64_t runs_end_ = 0;
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<Run*> heap_;  // runs by their current entry, least first
};

}  // namespace store
