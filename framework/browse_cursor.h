// What a browse table needs from the file it shows: a walk through one key's order and the file's
// record buffer. A record file implements it for the programs; an in-memory model implements it
// for tests. Entries of a key are ordered by (key value, record position), so duplicates keep
// position order and every entry has a unique place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace framework {

// Where an entry stands in the key's order: its key value as the cursor encodes it (opaque to the
// table; plain bytes that compare in key order) and its record position.
struct CursorEntry {
  std::string key;
  int32_t position = 0;
};

// The first component of the key, which the locator searches on.
enum class FirstComponentKind { Text, Number };

class BrowseCursor {
 public:
  virtual ~BrowseCursor() = default;

  // Positions the walk so that Next() returns the first entry and Previous() reports the start.
  virtual void SeekStart() = 0;
  // Positions the walk so that Previous() returns the last entry and Next() reports the end.
  virtual void SeekEnd() = 0;
  // Positions the walk at (key, position): Next() returns the first entry not less than it and
  // Previous() the last entry before it. The entry itself need not exist any more.
  virtual void SeekEntry(const CursorEntry& entry) = 0;
  // Positions the walk at the key value now in the record buffer (all its components), before
  // every entry with that value.
  virtual void SeekBufferKey() = 0;
  // Positions the walk before the first entry whose first key component is not less than value
  // (the other components at their lowest). For a Number component value holds its decimal text.
  virtual void SeekFirstComponent(std::string_view value) = 0;
  // Positions the walk before the n-th entry (1-based) in key order; n beyond the count positions
  // at the end.
  virtual void SeekOrdinal(int64_t ordinal) = 0;

  // Reads the next / previous entry's record into the record buffer and returns its position;
  // returns 0 at the end / start of the key and leaves the buffer as it was.
  virtual int32_t Next() = 0;
  virtual int32_t Previous() = 0;
  // The entry of the record last read by Next(), Previous() or Read().
  virtual CursorEntry CurrentEntry() = 0;

  // Reads the record at position into the record buffer; false when there is none (another
  // station deleted it), with the platform error code set and the buffer unchanged. Does not move
  // the walk.
  virtual bool Read(int32_t position) = 0;
  // The record position of the record in the buffer as the file last reported it (after a read,
  // an add or a rewrite); 0 when none.
  virtual int32_t BufferPosition() = 0;
  // The 1-based place in key order of the record at position, by its stored key value; 0 when
  // the record is not there. May leave that record in the buffer; does not move the walk.
  virtual int64_t Ordinal(int32_t position) = 0;
  // Number of records in the file.
  virtual int64_t Count() = 0;

  // The generation of the buffer's record in its slot (see store::RecordIdentity): what a page
  // row keeps of its record, so that a later read by position can tell whether the slot still
  // holds that record. A record changed in place keeps it; one added where a record was deleted
  // has another.
  virtual uint32_t BufferGeneration() = 0;

  // Why the file cannot be shown, with what to do: it is not open, or the last walk step failed
  // for another reason than the end of the key (damaged key files). "" while it reads.
  virtual std::string Unreadable() { return {}; }
  // Tries to make an unreadable file read again: damaged key files are rebuilt when this station
  // can have the file to itself. True when it reads again.
  virtual bool Mend() { return false; }

  // Clears the record buffer (blank texts, zero numbers).
  virtual void ClearBuffer() = 0;
  virtual FirstComponentKind FirstComponent() = 0;

  // Asks the file to cache the key's pages (a fraction of the key) while the table runs, and
  // releases that cache. A cursor without a cache ignores both.
  virtual void RequestCache(double /*fraction*/) {}
  virtual void ReleaseCache() {}

  // Brackets the reads of one page fill, so that a file can serve them from one consistent look
  // instead of checking itself at every read. Nothing inside may wait for the user.
  virtual void BeginPageRead() {}
  virtual void EndPageRead() {}
};

// Holds a page read open for as long as it lives.
class PageReadScope {
 public:
  explicit PageReadScope(BrowseCursor& cursor) : cursor_(cursor) { cursor_.BeginPageRead(); }
  ~PageReadScope() { cursor_.EndPageRead(); }
  PageReadScope(const PageReadScope&) = delete;
  PageReadScope& operator=(const PageReadScope&) = delete;

 private:
  BrowseCursor& cursor_;
};

}  // namespace framework
