// A record file: a data file of fixed-length records (NAME.DAT) plus one key file per declared key
// (NAME.<KEY>.KEY), shared between processes and stations through byte-range locks. One
// RecordFile object is one program's view of the file: its record buffer, its key sequences, its
// held record. The on-disk format and every lock offset are in FORMAT.md beside this file.
//
// Every call below returns a Status with the platform error code of its outcome. Codes any call
// may return besides those listed: 37 "FILE NOT OPEN" when the file is not open, 46 "KEY FILE MUST
// BE REBUILT" when a key file is damaged or a writer died during a change, 5 "ACCESS DENIED" and 14
// "UNKNOWN DOS ERROR" when the system refuses a read, write or lock.
//
// Record positions are slot numbers 1, 2, ...; a deleted slot is reused by a later add.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/declaration.h"
#include "platform/store/field.h"
#include "platform/store/status.h"

namespace store {

// kReadOnly: shared with other stations, and only reading. The files are opened read-only, so
// that a file without write permission or on a read-only disk can be read; every write, hold
// and rebuild then gives 5 "ACCESS DENIED".
enum class Access { kShared, kExclusive, kReadOnly };

// The lock-wait in force for the whole process: how long opening a file retries while another
// station keeps it locked, and how long a hold waits when no wait is given. 0 = no waiting.
void SetLockWait(double seconds);
double LockWait();

// What a data file says about itself, for the tools of whoever looks after the data.
struct FileReport {
  FileDecl decl;
  int64_t records = 0;
  bool unfinished_change = false;  // a writer died mid-change: a rebuild is needed
  std::vector<Status> keys;        // per declared key: ok, or why it must be rebuilt (46)
};

// Reads the declaration, the record count and the state of each key file without opening the
// file for use (no locks are taken, and the files are opened read-only). 2, 3, 5 as for Open; 36
// for a file that is not a data file.
Result<FileReport> InspectFile(const std::string& path);

// Which record: a position and the generation of its slot (raised whenever the slot takes a
// new record), so that it survives the slot's reuse.
struct RecordIdentity {
  int32_t position = 0;
  uint32_t generation = 0;
  friend bool operator==(const RecordIdentity&, const RecordIdentity&) = default;
};

class RecordFile {
 public:
  // path: the data file, for example "TAPES.DAT" (key files sit beside it). The declaration is
  // validated on Open/Create (47, 39, 42). The record buffer starts cleared.
  RecordFile(std::string path, FileDecl decl);
  ~RecordFile();  // closes the file, releasing any hold
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileDecl& decl() const { return decl_; }
  const std::string& path() const { return path_; }
  // The key file of key index k ("TAPES.DATEK1.KEY").
  std::string KeyFilePath(size_t key) const;
  // The journal beside the data file ("TAPES.JNL"); it exists only once a write needed it.
  std::string JournalFilePath() const;
  bool IsOpen() const;
  // The access of the current or last open.
  Access access() const { return access_; }

  // ---- Record buffer ----
  std::span<uint8_t> Record() { return record_; }
  std::span<const uint8_t> Record() const { return record_; }
  // Clears the buffer: STRING and GROUP fields blank, numbers zero, gaps zero.
  void ClearRecord();
  // Fills the buffer with the lowest (0x00) or highest (0xFF) bytes, to position before or after
  // every value of a key.
  void FillRecord(uint8_t byte);
  Field FieldAt(size_t index) { return Field(*this, index); }
  // Field or key index by name; an unknown name gives nullopt.
  std::optional<size_t> FieldIndex(std::string_view name) const { return FindField(decl_, name); }
  std::optional<size_t> KeyIndex(std::string_view name) const { return FindKey(decl_, name); }
  // The encoded value of key k for the record in the buffer (bytes compare in key order).
  std::vector<uint8_t> EncodedKey(size_t key) const;

  // ---- Opening and closing ----
  // Opens for shared, exclusive or read-only use. Retries for the lock-wait in force while another
  // station holds a conflicting open, then 64 "SHARING VIOLATION". 2 "FILE NOT FOUND" when the data
  // file is missing, 3 "PATH NOT FOUND" when its folder is, 5 "ACCESS DENIED", 36 "INVALID DATA
  // FILE" for a file that is not a data file (or is truncated), 27 "DATA FILE DOES NOT MATCH
  // PROGRAM" when its declaration differs, 46 when a key file is missing, damaged, dirty or
  // disagrees with the data file (the file stays closed; rebuild it with an exclusive open and
  // Build()), 51 "FILE ALREADY OPEN" when this object is open already. After success every key
  // sequence is at its start and no record is current.
  Status Open(Access access);
  // What the open did about an import that was stopped before it ended (BulkAppend): undone or
  // finished, in a sentence for the user; "" when there was none.
  const std::string& SettledImport() const;
  // Closes the file, releasing a hold and the open lock. Closing a closed file succeeds. Ends
  // any change batch first; its error, when writing what it held back fails.
  Status Close();
  // Creates an empty data file with empty key files (permissions rw for owner and group, read for
  // others, less the umask). An existing data file is never overwritten: Create then leaves it as
  // it is and succeeds, so that two stations creating at once cannot destroy each other's records.
  // The object must be closed (51). 3, 5 as for Open; 47/39/42 for a bad declaration.
  Status Create();
  // Rebuilds every key file from the data file (and repairs the data file's counts after a
  // writer died mid-change). Needs an exclusive open: 63 "EXCLUSIVE ACCESS REQUIRED" otherwise.
  // Open(kExclusive) on a file that needs a rebuild gives 46 but leaves the file open
  // exclusively for this call. Slots that are neither a record nor free make it fail with 36.
  Status Build();
  // Reads all of key k's file and checks it against itself: every page's checksum, the subtree
  // counts, the separators, the order of the entries, the leaf links and the free pages. 46
  // naming the first fault. For checking the data (it reads every page), not for everyday use.
  Status CheckKeyFile(size_t key);
  // Walks the data file's chain of free slots: every link to a free slot within the file, no
  // slot twice, as many as the counts leave. 46 naming the first fault. For checking the data.
  Status CheckFreeChain();

  // ---- Positioning (the next read follows the position) ----
  // Before the first / after the last entry of key k.
  Status SetKeyStart(size_t key);
  Status SetKeyEnd(size_t key);
  // Before the first entry whose value is not below key k's value in the record buffer.
  Status SetKeyToValue(size_t key);
  // Before the entry (key k's value in the buffer, position): the next read returns the record at
  // that position when its value matches, else the first entry above that place.
  Status SetKeyToValue(size_t key, int32_t position);
  // So that the next read in key k returns the record at that position (its stored value is
  // used, not the buffer). 35 "RECORD NOT FOUND" when there is no record there.
  Status SetKeyToRecord(size_t key, int32_t position);
  // So that the next read returns the n-th entry of key k (1 = first); n <= 0 is the start and n
  // above the count the end. O(log n).
  Status SetKeyToOrdinal(size_t key, int64_t n);
  // Record order: the next read returns the first record at or after that position (1 = start
  // of the file), the previous read the last one before it.
  Status SetRecordOrder(int32_t position = 1);

  // ---- Reading (into the record buffer) ----
  // The next / previous record in the sequence last set. 33 "RECORD NOT AVAILABLE" beyond the
  // end or the beginning (the buffer and the current position are then unchanged), 30 "ENTRY NOT
  // FOUND" when no sequence was set. A key walk that cannot go on (a damaged page, a count or
  // link that disagrees) gives 46, never 33: the end is confirmed against the key's last entry. A
  // record whose key was rewritten since the sequence last returned it does not disturb the walk:
  // the sequence continues after the entry it returned. With a hold armed (Hold) the record read is
  // held; 43 when another station holds it and the wait ran out (buffer unchanged). A slot that is
  // neither a record nor free gives 36 "INVALID DATA FILE" naming it; the sequence then moves past
  // it (DamagedPosition() tells which), so the next read goes on with the rest.
  Status Next();
  Status Previous();
  // The damaged slot the last Next or Previous stepped over, 0 when it did not.
  int32_t DamagedPosition() const;
  // True when a Next would find no record: the sequence is at its end or no sequence is set.
  bool EndOfFile();
  // True when a Previous would find no record.
  bool BeginningOfFile();
  // The record at that position. 35 "RECORD NOT FOUND" when the slot is free or beyond the
  // file, 36 when it is damaged. Holds as Next does. Does not move any sequence.
  Status Get(int32_t position);
  // The first record whose value of key k equals the buffer's (upper-cased, trailing blanks
  // ignored). 35 when there is none. Holds as Next does.
  Status GetByKey(size_t key);
  // The position of the record last read or added (0 when none): the LONG that re-reads it.
  int32_t CurrentPosition() const { return current_position_; }
  // Afterwards no record is current; the buffer and any hold stay as they are.
  void ForgetCurrent() { current_position_ = 0; }
  // The current record's identity: its position and its slot's generation. A record that
  // another station added in the slot of a deleted one has the same position but another
  // identity. {0, 0} when no record is current.
  RecordIdentity CurrentIdentity() const;
  // The 1-based place of the current record's entry in key k's order (its value as in the
  // buffer, its position as CurrentPosition()); where it would be, when it is not in the key.
  // O(log n).
  Result<int64_t> OrdinalPosition(size_t key);
  // The number of records in the file (all stations' records, as of now).
  Result<int64_t> RecordCount();

  // ---- Scans ----
  // Calls visit for every record in position order with its position and bytes (valid during
  // that call only), reading the data file in large blocks under one check of the file: what a
  // search through every record needs, where a Next() per record would cost a system call each.
  // visit returning false stops the scan. Damaged slots are passed over. Other stations'
  // changes wait meanwhile, so visit must be quick and never wait for the user. The buffer and
  // every sequence stay as they were.
  Status ScanRecords(
      const std::function<bool(int32_t position, std::span<const uint8_t> record)>& visit);
  // Key k's entry for a record's bytes at position: entries compare bytewise (memcmp, shorter
  // first) in the order the key walks, so that a scan can tell where a record stands in it.
  std::vector<uint8_t> EncodedEntry(size_t key, std::span<const uint8_t> record,
                                    int32_t position) const;

  // ---- Holds ----
  // Arms a hold: the next record read (Next, Previous, Get, GetByKey) is held for this station.
  // While another station holds it the read waits up to wait_seconds (the lock-wait in force
  // when omitted), then fails with 43 "RECORD IS ALREADY HELD"; the hold applies to that one read
  // either way. Holding releases a record held
  // before. Other stations can still read a held record; their Put, Delete and Hold of it fail.
  Status Hold(double wait_seconds);
  Status Hold();
  // Releases the held record (if any) and disarms a hold that was not used.
  Status Release();
  // The held record's position, 0 when none.
  int32_t HeldPosition() const { return held_position_; }

  // ---- Writing (from the record buffer) ----
  // Adds the buffer as a new record, in a free slot when there is one; it becomes current.
  // 40 "CREATES DUPLICATE KEY" for a unique key that already has the value (nothing written).
  Status Add();
  // Rewrites the current record from the buffer and updates its key entries. 33 when no record
  // is current, 35 when it was deleted meanwhile, 43 when another station holds it, 40 as Add.
  // Releases this station's hold.
  Status Put();
  // Deletes the current record; its slot is reused later. 33, 35, 43 as Put. Releases the hold.
  // Afterwards no record is current; sequences continue from where they were.
  Status Delete();

  // ---- Read scopes ----
  // Lets several reads in a row (a table filling a page) share one check of the file instead of
  // taking the change lock and re-reading the header each: the first read inside takes them and
  // keeps them until the scope ends. Other stations' changes wait meanwhile, so a scope must be
  // short and must never wait for the user. A write or a held read inside drops the shared view
  // first (and takes its own lock as usual). Scopes nest; Close ends them.
  class ReadScope {
   public:
    explicit ReadScope(RecordFile& file);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    RecordFile& file_;
  };

  // ---- Change batches ----
  // Lets a long run of this station's writes (a cascade over many child records) share the
  // change lock, the in-progress marks and the key pages instead of taking and writing them for
  // each write. Each write still checks and refuses exactly as it does alone, and its record is
  // in the data file when it returns. The lock is let go after every few hundred writes, before
  // a held read waits for another station, and when the batch ends, so other stations wait
  // only milliseconds; meanwhile they see none of the batch's writes. A station that dies
  // inside a batch leaves the file to be rebuilt, as one that dies inside a single write does.
  // Batches nest; Close ends them.
  class ChangeBatch {
   public:
    explicit ChangeBatch(RecordFile& file);
    ~ChangeBatch();  // ends the batch as End does
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;
    // Writes what the batch holds back and lets the change lock go; the first error of the
    // batch's writing back, if any (the file then needs a rebuild). Ending twice does nothing.
    Status End();

   private:
    RecordFile& file_;
    bool ended_ = false;
  };

  // Ends the current run of a change batch now: what it holds back is written and the change
  // lock let go; the batch goes on with its next write. For a batch about to do something that
  // may wait, such as drawing on a terminal that may have stalled. Outside a run it does nothing.
  Status PauseChangeBatch();

  // ---- Read cache ----
  // Lets key k keep up to that fraction of its key file's pages in memory (bounded by a fixed
  // ceiling), so that walking a table re-reads little. Pages are dropped whenever another
  // station changes the file. ReleaseReadCache goes back to the small default.
  // Memory per open file: each key keeps at most 4 MiB of pages by default and 64 MiB with a
  // read cache; the records read are kept in at most 16 MiB, dropped like the pages.
  Status RequestReadCache(size_t key, double fraction);
  Status ReleaseReadCache(size_t key);

  // The working part, defined inside the store only.
  class Impl;

 private:
  friend class Field;
  friend class BulkAppend;

  std::string path_;
  FileDecl decl_;
  std::vector<uint8_t> record_;
  Access access_ = Access::kShared;
  int32_t current_position_ = 0;
  int32_t held_position_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace store
