// A browse cursor over records kept in memory: the reference model for the browse engine's tests.
// Its key has two components, the first a text or a number, the second a text; texts compare
// without letter case and without trailing blanks, in name order, as the record files' keys do.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/browse_cursor.h"

namespace framework {

struct MemoryRecord {
  std::string text;    // first key component when the key's first component is Text
  int32_t number = 0;  // first key component when it is Number
  std::string detail;  // second key component
  friend bool operator==(const MemoryRecord&, const MemoryRecord&) = default;
};

class MemoryCursor : public BrowseCursor {
 public:
  explicit MemoryCursor(FirstComponentKind kind) : kind_(kind) {}

  // The record buffer that Next(), Previous() and Read() fill.
  MemoryRecord& buffer() { return buffer_; }

  // File changes, as another station or an update form would make them. Positions start at 1;
  // deleted positions are reused by later adds, the last one freed first (as a record file's
  // chain of free slots does). Add returns the new position and makes it the
  // buffer's position; Rewrite and Erase return false for a position that holds no record.
  int32_t Add(const MemoryRecord& record);
  bool Rewrite(int32_t position, const MemoryRecord& record);
  bool Erase(int32_t position);

  // How many reads of a record the table made (Next, Previous, Read); lets tests see that a move
  // reads only what it needs.
  int64_t reads() const { return reads_; }

  void SeekStart() override;
  void SeekEnd() override;
  void SeekEntry(const CursorEntry& entry) override;
  void SeekBufferKey() override;
  void SeekFirstComponent(std::string_view value) override;
  void SeekOrdinal(int64_t ordinal) override;
  int32_t Next() override;
  int32_t Previous() override;
  CursorEntry CurrentEntry() override { return current_; }
  bool Read(int32_t position) override;
  int32_t BufferPosition() override { return buffer_position_; }
  int64_t Ordinal(int32_t position) override;
  int64_t Count() override { return static_cast<int64_t>(records_.size()); }
  uint32_t BufferGeneration() override { return buffer_generation_; }
  void ClearBuffer() override;
  FirstComponentKind FirstComponent() override { return kind_; }

 private:
  using Entry = std::pair<std::string, int32_t>;
  std::string EncodeKey(const MemoryRecord& record) const;
  std::string EncodeFirst(const MemoryRecord& record) const;
  void Load(const Entry& entry);

  FirstComponentKind kind_;
  std::map<int32_t, MemoryRecord> records_;
  std::map<int32_t, uint32_t> generations_;  // raised each time a position takes a new record
  std::vector<int32_t> free_positions_;      // the last freed at the back
  std::set<Entry> order_;
  // The walk: after a seek, Next() returns the first entry >= walk_ and Previous() the last one
  // < walk_; after a read returned walk_, Next() returns the first entry after it.
  Entry walk_{};
  bool walk_returned_ = false;
  bool walk_at_end_ = false;
  MemoryRecord buffer_;
  int32_t buffer_position_ = 0;
  uint32_t buffer_generation_ = 0;
  CursorEntry current_;
  int64_t reads_ = 0;
};

}  // namespace framework
