// The working part of a record file, shared by the files that implement its operations.
#pragma once

#include <memory>
#include <vector>

#include "platform/store/data_file.h"
#include "platform/store/key_encoding.h"
#include "platform/store/key_tree.h"
#include "platform/store/record_file.h"
#include "platform/store/redo_journal.h"

namespace store {

// A single change never takes long; a station that keeps the change lock longer than this is
// stuck, and the caller gets an error instead of hanging with it.
inline constexpr double kChangeLockWait = 30.0;
// The most writes a change batch makes before it lets the change lock go for a moment, so that
// other stations are kept waiting no more than about ten milliseconds; each run costs a sync.
inline constexpr int kBatchRunWrites = 1024;
// The most pages a requested read cache may keep per key (64 MiB).
inline constexpr size_t kMaxCachePages = 16384;

// Why key file k (its header h) cannot be used with the data file (header d); ok when it can.
Status CheckKeyHeader(const KeyHeader& h, size_t k, const FileDecl& decl, const DataHeader& d,
                      const std::string& path);

// Whether the journal's entries continue from what the data file holds: the file's counter is
// not older than the journal's start (a data file put back from a backup is), and the entries
// reach it, or the mark of a change whose entry never got there.
bool JournalContinues(const JournalChain& chain, const DataHeader& header);

enum class Mark { kStart, kEnd, kAt, kAfter };

struct Cursor {
  enum class Kind { kNone, kKey, kRecordOrder } kind = Kind::kNone;
  size_t key = 0;
  Mark mark = Mark::kStart;
  std::vector<uint8_t> entry;  // key sequences
  uint32_t position = 1;       // record order
  LeafPlace place;             // where entry was found (key sequences, a hint)
};

class RecordFile::Impl {
 public:
  explicit Impl(RecordFile& owner) : owner_(owner) {
    for (size_t k = 0; k < owner.decl_.keys.size(); ++k) {
      codecs_.emplace_back(owner.decl_, k);
      trees_.push_back(std::make_unique<KeyTree>(codecs_.back().entry_length()));
    }
  }

  // An operation's hold on the change lock, released when it goes out of scope.
  class OpLock {
   public:
    OpLock() = default;
    OpLock(const OpLock&) = delete;
    OpLock& operator=(const OpLock&) = delete;
    ~OpLock() {
      if (file_) file_->Unlock(kChangeLock);
    }
    void Set(const OsFile* file) { file_ = file; }

   private:
    const OsFile* file_ = nullptr;
  };

  Status Open(Access access);
  void Close();
  Status CheckKeyFiles();
  // share_scope false: take the lock for this operation even inside a read scope.
  Status Begin(LockKind kind, OpLock& lock, bool share_scope = true);
  // The change lock taken exclusively for lock's lifetime (an import, a rebuild), waiting as long
  // as a change may take: 32 when another station keeps it longer.
  Status LockChangesExclusively(OpLock& lock);
  // Ends a read scope's hold on the change lock (the scope itself may go on).
  void DropScopeLock();
  // Reads the data header under the change lock and drops stale caches when the file changed.
  // *unfinished (when given) is set when the 46 comes from a change left unfinished.
  Status CheckHeaderUnderLock(bool* unfinished = nullptr);
  // Finishes a dead station's change found by an operation holding the change lock of kind
  // (taking it exclusively meanwhile), then checks the header again.
  Status FinishUnderLock(LockKind kind);
  // What a change has done so far, so that it can be undone when a later step fails.
  struct ChangeUndo {
    uint32_t position = 0;
    std::vector<uint8_t> old_slot;  // the slot before the change; empty when past the end
    bool slot_written = false;      // the slot or its journal entry may have been written
    struct KeyStep {
      size_t key;
      std::vector<uint8_t> entry;
      bool inserted;
    };
    std::vector<KeyStep> key_steps;  // done, in order
    bool keys_broken = false;        // a key step failed halfway: only a rebuild can mend them
    bool journal_failed = false;     // its journal entry could not be written or synced
    DataHeader header;               // the data header's counts before the change
  };
  Status BeginChange();
  // Appends the change's writes (those since the last entry) to the journal, not synced.
  // reserve: first writes what lies past a file's end (reserved_ keeps the old sizes).
  // with_keys: the key pages changed since the last entry with them, and the key headers.
  Status AppendEntry(bool reserve, bool with_keys);
  // Writes the journaled change into the files (no sync), the header clean.
  Status EndChange();
  // Under the exclusive change lock: brings the files and the journal into step. Writes the
  // journal's entries into the files when they may be missing there (a writer that died, a
  // power cut: at_open, or a mark on the data file), then checkpoints; starts the journal over
  // when it does not continue from the files. 46 when the journal cannot explain a mark.
  Status RecoverFromJournal(bool at_open);
  // Writes the chain's entries into the files (only the data file's when data_only), then
  // reads the headers again.
  Status ReplayChain(const JournalChain& chain, bool data_only);
  // The entries of a run cut short (slots only, after the chain's last entry with key pages):
  // their key changes made again from the slots they replace, journaled as the run's end would
  // have, then everything written.
  Status FinishCutRun(const JournalChain& chain, size_t first);
  // Cuts the data file back to the slots its header counts.
  Status GiveBackSpace();
  // Whether every byte the chain leaves is in the files already (nothing to write again).
  Result<bool> FilesHoldChain(const JournalChain& chain);
  // Every file synced, then the journal started over at the data file's counter.
  Status Checkpoint();
  // Before files are written past the journal (an import): every file synced and the journal
  // started over at a counter no file reaches, so that none of its entries is ever written again
  // over what is written next. The next change or rebuild starts it over from the files.
  Status SetJournalAside();
  // A station that wrote leaves the files synced and the journal empty when it closes, unless
  // another station is busy with the file (which then does so itself).
  void CheckpointAtClose();
  // A write's change, inside or outside a change batch. PrepareChange makes sure, before the
  // file is marked, that the change can be written (the journal it needs can be made).
  // StartChange marks the file as changing (inside a batch only for its first write of a run,
  // keeping the lock for the run); CompleteChange marks it finished (inside a batch only when
  // the run is long enough: an error there belongs to the batch, the change itself is kept);
  // FailChange undoes a change that went wrong halfway and hands back its cause.
  Status PrepareChange(ChangeUndo& undo, uint32_t position);
  Status StartChange(OpLock& lock);
  Status KeyStep(ChangeUndo& undo, size_t key, const std::vector<uint8_t>& entry, bool insert);
  Status WriteChangedSlot(ChangeUndo& undo, const uint8_t* slot);
  Status CompleteChange(ChangeUndo& undo);
  Status FailChange(ChangeUndo& undo, Status cause);
  // Ends the batch's run of writes: writes the held slots and pages and the finished marks,
  // lets the change lock go. Nothing to do outside a run. On a failure the file stays marked
  // for a rebuild, which keeps every change of the run (they are in the journal).
  Status EndRun();
  // Ends the run and hands back the batch's first error of writing back (clearing it).
  Status EndBatch();
  Status Build();
  // The whole rebuild of the key files from the data file, under the exclusive change lock:
  // into new files renamed into place (exclusive open), or into the open key files in place
  // (shared open: the other stations keep theirs open).
  Status Rebuild(bool in_place);
  // Under the exclusive change lock of a shared open: when the data file is still marked as
  // changing, its writer died; finishes that change (the journal's slots, the counts, every key
  // file rebuilt in place) so that no station has to stop for a rebuild.
  Status FinishDeadWritersChange();

  // An import's journal left by a process that stopped (bulk_append.h): undoes the import, or
  // finishes it when it was committed, before the file is used; import_note_ tells which.
  Status SettleImport();
  Status UndoImport(uint64_t old_size);
  Status FinishImport(uint32_t old_slots, uint32_t appended, bool replace, bool moved);

  // The entry (key sequences) and position the next read in that direction would return;
  // *place (when given) receives where the entry sits.
  Result<bool> Candidate(bool forward, std::vector<uint8_t>& entry, uint32_t& position,
                         LeafPlace* place = nullptr);
  // A key sequence found nothing more in that direction: 46 unless the key's first or last
  // entry agrees, so that a walk cut short by damage is never taken for the end.
  Status ConfirmEnd(bool forward);
  Status Read(bool forward);
  Status ReadSlotRecord(uint32_t position, std::vector<uint8_t>& record);
  // The slot of a live record (status byte and record), valid until the next slot call; 35 when
  // the slot is free or beyond the file.
  Result<const uint8_t*> RecordSlot(uint32_t position);
  // 36 naming a slot that is neither a record nor free, and where it is.
  Status DamagedSlot(uint32_t position) const;
  Status TakeHold(uint32_t position, OpLock& lock);
  // Lets the held record go (its lock, when it has one).
  void DropHold();
  // Before a run lets the change lock go: the record still held gets its lock.
  void LockRunHold();
  Status Get(uint32_t position);
  Status GetByKey(size_t key);
  Status Add();
  // Whether the free slot an add would take, and the one after it, are free slots of the file
  // (a damaged link would send the add, or the next one, into a record).
  bool FreeHeadSound();
  // Walks the whole free chain: each slot once, only free slots, within the file, as many as the
  // header's counts leave. 46 naming the first fault.
  Status CheckFreeChain();
  // Takes the exclusive change lock for a rewrite or delete of the record at position: refuses
  // it (43) while another station holds the record, and reads what the slot holds now.
  Status BeginRewrite(uint32_t position, OpLock& lock, std::vector<uint8_t>& old_record);
  Status Put();
  Status Delete();

  RecordFile& owner_;
  DataFile data_;
  RedoJournal redo_;
  uint64_t journal_counter_ = 0;    // the counter the journal's last entry of this change left
  uint64_t run_start_counter_ = 0;  // the counter before the change or run began
  bool appended_ = false;           // this open has written to the journal
  std::vector<uint64_t> reserved_;  // by file: its size before the change made space
  // By file: how far it surely reaches when the change starts (what its header counts), so that
  // only a write past that asks the file's size.
  std::vector<uint64_t> counted_ends_;
  std::vector<KeyCodec> codecs_;
  std::vector<std::unique_ptr<KeyTree>> trees_;
  bool open_ = false;
  bool needs_build_ = false;
  uint64_t seen_counter_ = 0;
  Cursor cursor_;
  bool hold_armed_ = false;
  // Inside a change batch's run no other station can take a hold (every hold is taken under the
  // change lock, which the run keeps): when none held a record as the run began, the run's holds
  // are kept here only, without a lock each, and the one still held is locked before the run
  // lets the change lock go.
  bool run_holds_checked_ = false;
  bool run_holds_free_ = false;
  bool held_without_lock_ = false;
  uint32_t damaged_position_ = 0;    // the damaged slot the last read stepped over
  uint32_t generation_ = 0;          // of the slot ReadSlotRecord read last
  uint32_t current_generation_ = 0;  // of the current record (owner_.current_position_)
  int read_scope_depth_ = 0;
  bool scope_locked_ = false;  // a read scope keeps the shared change lock
  int batch_depth_ = 0;
  bool run_open_ = false;  // a change batch keeps the exclusive change lock and the marks
  int run_writes_ = 0;
  Status batch_error_;  // the first failed end of a run, for the batch's End
  double hold_wait_ = 0;
  std::string import_note_;
  std::vector<uint8_t> slot_;
  // Scratch space of the reads, kept so that a read allocates nothing.
  std::vector<uint8_t> candidate_;
  std::vector<uint8_t> value_;
  std::vector<uint8_t> blank_record_;  // the record buffer as ClearRecord leaves it
};

}  // namespace store
