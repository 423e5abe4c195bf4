// The redo journal beside a data file (BASE.JNL): each change's new bytes for the data file and
// the key files, with a checksum, appended and synced once before any of them is written to its
// file. The files are then written without a sync; the journal is checkpointed (every file
// synced, the journal started over) before its space is used again. Layout in FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/os_file.h"
#include "platform/store/status.h"

namespace store {

// What each write costs the journal besides its bytes (file, offset, length).
inline constexpr size_t kJournalWriteHead = 16;

// One write the change makes: into the data file (file 0) or key file k (file k + 1).
struct JournalWrite {
  uint32_t file = 0;
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
};

// One change (or one change of a batch's run): the data file's change counter before and after
// it, and its writes in the order they are to be made.
struct JournalEntry {
  uint64_t before = 0;
  uint64_t after = 0;
  std::vector<JournalWrite> writes;
};

// The journal's entries since its last checkpoint: each belongs to this data file and this
// start of the journal, has a right checksum, and continues the counter of the one before
// (the first starts at base). The first that does not ends them.
struct JournalChain {
  bool present = false;     // a journal of this format for this data file
  bool old_format = false;  // a journal of the previous release (magic RECJRNL1)
  uint64_t base = 0;        // the data file's counter at the last checkpoint
  std::vector<JournalEntry> entries;
  uint64_t tail() const { return entries.empty() ? base : entries.back().after; }
};

class RedoJournal {
 public:
  // The journal of data_path; made on first need (with the data file's owner and modes).
  Status Open(const std::string& data_path, uint64_t file_id, bool make);
  void Close() { file_.Close(); }
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return path_; }

  // Reads the chain (the writes too when with_writes); the next Append goes after it.
  Result<JournalChain> Read(bool with_writes);
  // Whether the place of the next Append is still known: nobody else has appended to or
  // checkpointed the journal since this station did, and the files are at counter.
  Result<bool> TailIsCurrent(uint64_t counter);
  // Writes the entry after the last one (not synced).
  Status Append(const JournalEntry& entry);
  Status Sync() const { return file_.Sync(); }
  // Spoils the entry just appended (its first bytes zeroed, synced): a change whose entry could
  // not be synced must not come back.
  Status SpoilLast();
  // Starts the journal over at counter: the files are synced up to it. Synced.
  Status Reset(uint64_t counter);
  // Whether the journal should be checkpointed before it grows further.
  bool Full() const;

 private:
  Status Make();
  // Makes the journal at least end bytes long, in steps of written zeros, before an entry goes
  // past its end.
  Status Reserve(uint64_t end);
  Status WriteHeader(uint64_t base, uint64_t nonce);

  OsFile file_;
  std::string path_;
  std::string data_path_;
  uint64_t file_id_ = 0;
  // What this station knows of the journal: its start, where the next entry goes and the
  // counter the last entry left.
  bool known_ = false;
  uint64_t nonce_ = 0;
  uint64_t base_ = 0;
  uint64_t tail_offset_ = 0;
  uint64_t tail_counter_ = 0;
  uint64_t last_offset_ = 0;
  uint32_t entries_ = 0;         // entries that write key pages (single changes, the ends of runs)
  std::vector<uint8_t> buffer_;  // where an entry is laid out before it is written
  uint64_t zeroed_ = 0;  // the journal's length as far as this station knows (written zeros)
};

}  // namespace store
