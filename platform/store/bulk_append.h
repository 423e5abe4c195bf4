// Many new records added to a record file as one unit (an import): they are written as slots
// past the data file's end while its header still names the old slots, so no reader sees them,
// and a small import journal beside the file (TAPES.IMP) says what the file was before. Commit
// makes them records at once and builds every key file once from the data file; until then, a
// process that stops puts the file back (Abandon), and one that is killed leaves the journal,
// by which the next open of the file undoes the import or, once it was committed, finishes it.
// Steps and layout in FORMAT.md.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/store/record_file.h"

namespace store {

// The import journal beside a data file: "TAPES.IMP" for "TAPES.DAT".
std::string ImportJournalPath(const std::string& data_path);

class BulkAppend {
 public:
  // file: open exclusively for the whole of the import.
  explicit BulkAppend(RecordFile& file);
  ~BulkAppend();  // abandons an import that was begun and not committed
  BulkAppend(const BulkAppend&) = delete;
  BulkAppend& operator=(const BulkAppend&) = delete;

  // Writes the import journal (synced, with its name) before anything else. replace: the
  // records the file holds now are deleted by the commit.
  Status Begin(bool replace);
  // Adds a record (record length bytes) past the end; buffered, so it is in the file only once
  // Commit has synced it.
  Status Append(std::span<const uint8_t> record);
  // The position the record appended next takes.
  uint32_t NextPosition() const { return old_slots_ + appended_ + 1; }
  // Reads the record at a position, one the file held before Begin or one appended since (to
  // compare it with another), straight from the file, past the store's caches; false when
  // there is no record there.
  Result<bool> ReadRecord(uint32_t position, std::vector<uint8_t>& record);
  // Every record the file held before Begin, in position order, read a chunk at a time past the
  // store's caches (memory stays bounded); each call of visit gets its position and bytes.
  // 36 for a damaged slot.
  Status ForEachOldRecord(
      const std::function<void(uint32_t position, std::span<const uint8_t> record)>& visit);
  uint32_t appended() const { return appended_; }
  // Makes the appended records part of the file: slots synced, journal marked committed
  // (synced); from here the import is kept. Then the old records are freed (replace), the key
  // files built and the journal removed. An error before the mark leaves the file as it was.
  Status Commit();
  // Cuts the appended slots off and removes the journal: the file is as before Begin.
  Status Abandon();

 private:
  Status Flush();

  RecordFile& file_;
  bool begun_ = false;
  bool replace_ = false;
  uint32_t old_slots_ = 0;
  uint64_t old_size_ = 0;
  uint32_t appended_ = 0;
  uint32_t flushed_ = 0;          // appended records already written to the file
  std::vector<uint8_t> pending_;  // slots not yet written, in order
  std::vector<uint8_t> slot_;     // where ReadRecord reads
};

}  // namespace store
