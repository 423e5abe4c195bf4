#include "platform/store/record_file.h"

#include <algorithm>
#include <cstring>

#include "platform/store/byte_order.h"
#include "platform/store/data_file.h"
#include "platform/store/key_encoding.h"
#include "platform/store/key_tree.h"
#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

}  // namespace

Status RecordFile::Impl::LockChangesExclusively(OpLock& lock) {
  const OsFile& file = data_.file();
  Result<bool> taken = file.Lock(kChangeLock, LockKind::kExclusive, kChangeLockWait);
  if (!taken.ok()) return taken.status;
  if (!taken.value) return Status(kFileIsAlreadyLocked, owner_.path_);
  lock.Set(&file);
  return Status();
}

Status RecordFile::Impl::Begin(LockKind kind, OpLock& lock, bool share_scope) {
  if (!open_) return Status(kFileNotOpen, owner_.path_);
  if (needs_build_) return Status(kKeyFileMustBeRebuilt, owner_.path_);
  if (kind == LockKind::kExclusive && owner_.access_ == Access::kReadOnly) {
    return Status(kAccessDenied, owner_.path_).WithDetail("opened read-only");
  }
  // A change batch's run keeps the exclusive lock and an up-to-date header. (Asking for the
  // shared lock again would even turn the exclusive lock into a shared one.)
  if (run_open_) return Status();
  if (owner_.access_ == Access::kExclusive) return Status();  // nobody else can change it
  // Inside a read scope plain reads share the first read's lock and header check; a write or a
  // held read (which may wait for another station) goes back to taking the lock itself.
  const bool scoped =
      share_scope && read_scope_depth_ > 0 && kind == LockKind::kShared && !hold_armed_;
  if (!scoped) DropScopeLock();
  if (scoped && scope_locked_) return Status();
  Result<bool> taken = data_.file().Lock(kChangeLock, kind, kChangeLockWait);
  if (!taken.ok()) return taken.status;
  if (!taken.value) return Status(kFileIsAlreadyLocked, owner_.path_);
  if (scoped) {
    scope_locked_ = true;
  } else {
    lock.Set(&data_.file());
  }
  bool unfinished = false;
  Status status = CheckHeaderUnderLock(&unfinished);
  // A read-only station cannot write the dead station's change; it reports 46 meanwhile.
  if (unfinished && owner_.access_ == Access::kShared && data_.file().uses_description_locks()) {
    status = FinishUnderLock(kind);
  }
  if (!status.ok() && scoped) DropScopeLock();
  return status;
}

Status RecordFile::Impl::FinishUnderLock(LockKind kind) {
  const OsFile& file = data_.file();
  if (kind == LockKind::kShared) {
    // Another reader may be here for the same reason; the exclusive lock sorts them out.
    file.Unlock(kChangeLock);
    Result<bool> taken = file.Lock(kChangeLock, LockKind::kExclusive, kChangeLockWait);
    if (!taken.ok()) return taken.status;
    if (!taken.value) return Status(kFileIsAlreadyLocked, owner_.path_);
  }
  Status status = FinishDeadWritersChange();
  if (kind == LockKind::kShared) {
    Result<bool> back = file.Lock(kChangeLock, LockKind::kShared, kChangeLockWait);
    if (status.ok() && !back.ok()) status = back.status;
  }
  if (!status.ok()) return status;
  return CheckHeaderUnderLock(nullptr);
}

void RecordFile::Impl::DropScopeLock() {
  if (!scope_locked_) return;
  scope_locked_ = false;
  if (data_.file().is_open()) data_.file().Unlock(kChangeLock);
}

Status RecordFile::Impl::CheckHeaderUnderLock(bool* unfinished) {
  uint8_t raw[kFixedHeaderBytes];
  Status status = data_.file().ReadAt(0, raw, sizeof raw);
  if (!status.ok()) return status;
  DataHeader header;
  if (!DecodeDataHeader(raw, header) || header.record_length != owner_.decl_.record_length) {
    return Status(kInvalidDataFile, owner_.path_).WithDetail("header damaged");
  }
  if (header.flags & kFlagChanging) {
    if (unfinished) *unfinished = true;
    return Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("a change was left unfinished");
  }
  data_.header() = header;
  if (header.change_counter != seen_counter_) {
    // Another station changed the file: every cached page may be stale.
    data_.DropSlotCache();
    for (auto& tree : trees_) {
      tree->DropCache();
      status = tree->ReadHeader();
      if (!status.ok()) return status;
      const KeyHeader& h = tree->header();
      if ((h.flags & kKeyDirty) || h.data_counter != header.change_counter ||
          h.entry_count != header.record_count) {
        return Status(kKeyFileMustBeRebuilt, data_.file().path()).WithDetail("key file disagrees");
      }
    }
    seen_counter_ = header.change_counter;
  }
  return Status();
}

Status RecordFile::Impl::BeginChange() {
  // The mark tells a station that finds it under the change lock that the writer died: not
  // synced, since only the redo journal's entry makes a change survive a power cut.
  DataHeader& header = data_.header();
  journal_counter_ = header.change_counter;
  header.flags |= kFlagChanging;
  ++header.change_counter;  // odd while the change is under way
  return data_.WriteHeader();
}

Status RecordFile::Impl::AppendEntry(bool reserve, bool with_keys) {
  JournalEntry entry;
  entry.before = journal_counter_;
  entry.after = journal_counter_ + 2;
  data_.TakeFreshSlots(entry.writes);
  for (size_t k = 0; with_keys && k < trees_.size(); ++k) {
    trees_[k]->TakeFreshWrites(static_cast<uint32_t>(k + 1), entry.after, entry.writes);
  }
  DataHeader clean = data_.header();
  clean.flags &= ~kFlagChanging;
  clean.change_counter = entry.after;
  std::vector<uint8_t> raw(kFixedHeaderBytes);
  EncodeDataHeader(clean, raw.data());
  entry.writes.push_back({0, 0, std::move(raw)});
  if (reserve) {
    // A write past a file's end needs new space: it is made now, where nothing counts it yet,
    // so that a full disk refuses the change before the journal holds it.
    std::vector<uint64_t> sizes(trees_.size() + 1, UINT64_MAX);  // each file's, asked once
    for (const JournalWrite& write : entry.writes) {
      if (write.file < counted_ends_.size() &&
          write.offset + write.bytes.size() <= counted_ends_[write.file]) {
        continue;
      }
      const OsFile& file = write.file == 0 ? data_.file() : trees_[write.file - 1]->file();
      if (sizes[write.file] == UINT64_MAX && write.file == 0 && !counted_ends_.empty() &&
          write.offset >= counted_ends_[0]) {
        // Past the counted slots nothing counts: the slot is written there whole.
        sizes[0] = counted_ends_[0];
      }
      if (sizes[write.file] == UINT64_MAX) {
        Result<uint64_t> size = file.Size();
        if (!size.ok()) return size.status;
        sizes[write.file] = size.value;
      }
      const uint64_t size = sizes[write.file];
      const uint64_t end = write.offset + write.bytes.size();
      if (end <= size) continue;
      if (reserved_.size() <= write.file) reserved_.resize(write.file + 1, UINT64_MAX);
      reserved_[write.file] = std::min(reserved_[write.file], size);
      // Only what lies past the end: the bytes before it are still the files' own.
      const uint64_t from = std::max(write.offset, size);
      Status status = file.WriteAt(from, write.bytes.data() + (from - write.offset), end - from);
      if (!status.ok()) return status;
      sizes[write.file] = end;
      // A slot written whole here (an add at the end) is not written again after the sync.
      if (write.file == 0 && from == write.offset && write.offset >= data_.SlotOffset(1)) {
        data_.ForgetHeldSlot(static_cast<uint32_t>(
            (write.offset - data_.SlotOffset(1)) / data_.header().slot_length + 1));
      }
    }
  }
  Status status = redo_.Append(entry);
  if (status.ok()) journal_counter_ = entry.after;
  appended_ = true;
  return status.NamingFile(redo_.path());
}

Status RecordFile::Impl::EndChange() {
  // The journal has every byte of the change: the files are written without a sync.
  Status status = data_.WriteHeldSlots();
  for (auto& tree : trees_) {
    Status finished = tree->FinishChange(journal_counter_);
    if (status.ok()) status = finished;
  }
  DataHeader& header = data_.header();
  header.flags &= ~kFlagChanging;
  header.change_counter = journal_counter_;
  if (status.ok()) status = data_.WriteHeader();
  if (!status.ok()) {
    // The change is in the journal: written again from there, or by the next station.
    header.flags |= kFlagChanging;
    for (auto& tree : trees_) tree->DiscardWrites();
    Status again = RecoverFromJournal(/*at_open=*/false);
    if (!again.ok()) {
      seen_counter_ = 0;
      needs_build_ = owner_.access_ == Access::kExclusive;
    }
    return status.MayBeOnFile();
  }
  seen_counter_ = journal_counter_;
  // Before the journal grows further every file is synced and it starts over; a failure
  // there leaves the entries in place, to be tried again at the next change.
  if (redo_.Full()) (void)Checkpoint();
  return Status();
}

Status RecordFile::Impl::PrepareChange(ChangeUndo& undo, uint32_t position) {
  undo.position = position;
  undo.header = data_.header();
  if (run_open_) return Status();
  // Every change goes through the journal, made now if need be, so that a folder where it
  // cannot be made refuses the change before anything is marked.
  Status status = redo_.Open(owner_.path_, data_.header().file_id, /*make=*/true);
  if (!status.ok()) return status;
  Result<bool> current = redo_.TailIsCurrent(data_.header().change_counter);
  if (!current.ok()) return current.status.NamingFile(redo_.path());
  if (current.value) return Status();
  return RecoverFromJournal(/*at_open=*/false);
}

Status RecordFile::Impl::StartChange(OpLock& lock) {
  if (run_open_) return Status();
  // Slots and key pages stay in memory until the journal has them.
  for (auto& tree : trees_) tree->HoldWrites();
  data_.HoldSlots();
  run_start_counter_ = data_.header().change_counter;
  counted_ends_.assign(1, data_.SlotOffset(data_.header().slot_count + 1));
  for (auto& tree : trees_) counted_ends_.push_back(tree->CountedBytes());
  Status status = BeginChange();
  if (batch_depth_ == 0) return status;
  // The batch keeps the change lock and the mark for the writes that follow.
  run_open_ = true;
  run_writes_ = 0;
  lock.Set(nullptr);
  return status;
}

Status RecordFile::Impl::KeyStep(ChangeUndo& undo, size_t key, const std::vector<uint8_t>& entry,
                                 bool insert) {
  Status status;
  if (insert) {
    status = trees_[key]->Insert(entry.data());
  } else {
    Result<bool> erased = trees_[key]->Erase(entry.data());
    status = erased.status;
    if (status.ok() && !erased.value) {
      status = Status(kKeyFileMustBeRebuilt, owner_.KeyFilePath(key)).WithDetail("entry missing");
    }
  }
  if (status.ok()) {
    undo.key_steps.push_back({key, entry, insert});
  } else {
    undo.keys_broken = true;
  }
  return status;
}

Status RecordFile::Impl::WriteChangedSlot(ChangeUndo& undo, const uint8_t* slot) {
  undo.slot_written = true;
  return data_.WriteSlot(undo.position, slot);
}

Status RecordFile::Impl::CompleteChange(ChangeUndo& undo) {
  reserved_.clear();
  // Inside a run only the slots: the key pages go once, in the entry that ends the run.
  Status status = AppendEntry(/*reserve=*/!run_open_, /*with_keys=*/!run_open_);
  if (!run_open_) {
    // The one sync of the change: from here a power cut keeps it.
    if (status.ok()) status = redo_.Sync().NamingFile(redo_.path());
    if (!status.ok()) {
      undo.journal_failed = true;
      return FailChange(undo, status);
    }
    return EndChange();
  }
  if (!status.ok()) {
    undo.journal_failed = true;
    return FailChange(undo, status);
  }
  // The run's end keeps its first error for the batch; this change is in the journal.
  if (++run_writes_ >= kBatchRunWrites) (void)EndRun();  // a failure waits in batch_error_
  return Status();
}

Status RecordFile::Impl::FailChange(ChangeUndo& undo, Status cause) {
  DataHeader& header = data_.header();
  // The counts as before; nothing of the change has reached the data file or a key file.
  header.record_count = undo.header.record_count;
  header.slot_count = undo.header.slot_count;
  header.free_head = undo.header.free_head;
  if (run_open_ && !undo.journal_failed) {
    bool undone = !undo.keys_broken;
    for (auto step = undo.key_steps.rbegin(); undone && step != undo.key_steps.rend(); ++step) {
      ChangeUndo ignored;
      undone = KeyStep(ignored, step->key, step->entry, !step->inserted).ok();
    }
    if (undo.slot_written) data_.RestoreHeldSlot(undo.position, undo.old_slot);
    if (undone) return cause;  // the run goes on without this change
  }
  if (run_open_) {
    // The run cannot go on: its changes so far are in the journal and are written from there.
    run_open_ = false;
    for (auto& tree : trees_) tree->DiscardWrites();
    data_.DropHeldSlots();
    Status synced = redo_.Sync();
    if (!synced.ok() || !RecoverFromJournal(/*at_open=*/false).ok()) {
      seen_counter_ = 0;
      needs_build_ = owner_.access_ == Access::kExclusive;
    }
    LockRunHold();
    if (owner_.access_ != Access::kExclusive) data_.file().Unlock(kChangeLock);
    return cause;
  }
  for (auto& tree : trees_) tree->DiscardWrites();
  data_.DropHeldSlots();
  // The space made for the change is given back (nothing counts it, so a failure is harmless).
  for (size_t f = 0; f < reserved_.size(); ++f) {
    if (reserved_[f] == UINT64_MAX) continue;
    const OsFile& file = f == 0 ? data_.file() : trees_[f - 1]->file();
    (void)file.Truncate(reserved_[f]);
  }
  reserved_.clear();
  data_.DropSlotCache();
  if (undo.journal_failed && !redo_.SpoilLast().ok()) {
    // The entry may be whole on the disk after all: the change can come back at the next
    // station's finishing, so it is not told as not saved. The mark stays for that station.
    seen_counter_ = 0;
    needs_build_ = owner_.access_ == Access::kExclusive;
    return cause.MayBeOnFile();
  }
  // The files hold what they held before: the header clean again, with its old counter.
  header = undo.header;
  bool back = data_.WriteHeader().ok();
  for (auto& tree : trees_) back = back && tree->ReadHeader().ok();
  if (!back) {
    seen_counter_ = 0;
    needs_build_ = owner_.access_ == Access::kExclusive;
  }
  return cause;
}

Status RecordFile::Impl::EndRun() {
  if (!run_open_) return Status();
  run_open_ = false;
  Status status;
  if (journal_counter_ == run_start_counter_) {
    // Nothing of the run was kept: the header clean again, as it was.
    for (auto& tree : trees_) tree->DiscardWrites();
    data_.DropHeldSlots();
    DataHeader& header = data_.header();
    header.flags &= ~kFlagChanging;
    header.change_counter = run_start_counter_;
    status = data_.WriteHeader();
    for (auto& tree : trees_) {
      Status read = tree->ReadHeader();
      if (status.ok()) status = read;
    }
  } else {
    // The run's key pages in one entry, the run's one sync, then each slot and key page
    // written once.
    status = AppendEntry(/*reserve=*/false, /*with_keys=*/true);
    if (status.ok()) status = redo_.Sync().NamingFile(redo_.path());
    if (status.ok()) {
      status = EndChange();
    } else {
      for (auto& tree : trees_) tree->DiscardWrites();
      data_.DropHeldSlots();
      if (!RecoverFromJournal(/*at_open=*/false).ok()) seen_counter_ = 0;
    }
  }
  if (!status.ok()) {
    if (batch_error_.ok()) batch_error_ = status;
    if (seen_counter_ == 0) needs_build_ = owner_.access_ == Access::kExclusive;
  }
  LockRunHold();
  if (owner_.access_ != Access::kExclusive) data_.file().Unlock(kChangeLock);
  return status;
}

Status RecordFile::Impl::EndBatch() {
  (void)EndRun();  // a failure is kept in batch_error_
  Status first = batch_error_;
  batch_error_ = Status();
  return first;
}

Status CheckKeyHeader(const KeyHeader& h, size_t k, const FileDecl& decl, const DataHeader& d,
                      const std::string& path) {
  std::string why;
  if (h.key_index != k || h.decl_crc != KeyDeclChecksum(decl, k)) {
    why = "built for another key";
  } else if (h.file_id != d.file_id) {
    why = "belongs to another data file";
  } else if (h.flags & kKeyDirty) {
    why = "a change was left unfinished";
  } else if (h.entry_count != d.record_count) {
    why = "entry count " + std::to_string(h.entry_count) + ", records " +
          std::to_string(d.record_count);
  } else if (h.data_counter != d.change_counter) {
    why = "older than the data file";
  }
  if (why.empty()) return Status();
  return Status(kKeyFileMustBeRebuilt, path).WithDetail(why);
}

Status RecordFile::Impl::CheckKeyFiles() {
  const DataHeader& header = data_.header();
  Status first_problem;
  if (header.flags & kFlagChanging) {
    first_problem = Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("unfinished change");
  }
  for (size_t k = 0; k < trees_.size(); ++k) {
    const std::string path = owner_.KeyFilePath(k);
    Status status = trees_[k]->Open(path, owner_.access_ == Access::kReadOnly);
    if (status.ok()) status = CheckKeyHeader(trees_[k]->header(), k, owner_.decl_, header, path);
    if (!status.ok() && first_problem.ok()) first_problem = status;
  }
  return first_problem;
}

Status RecordFile::Impl::Open(Access access) {
  if (open_) return Status(kFileAlreadyOpen, owner_.path_);
  Status status = ValidateDecl(owner_.decl_);
  if (!status.ok()) return status;
  owner_.access_ = access;
  import_note_.clear();
  const bool read_only = access == Access::kReadOnly;
  status = data_.Open(owner_.path_, read_only);
  if (!status.ok()) return status;
  const LockKind kind = access == Access::kExclusive ? LockKind::kExclusive : LockKind::kShared;
  Result<bool> taken = data_.file().Lock(kOpenLock, kind, LockWait());
  if (!taken.ok() || !taken.value) {
    data_.Close();
    return taken.ok() ? Status(kSharingViolation, owner_.path_) : taken.status;
  }
  // An import stopped halfway is undone or finished before anyone reads the file.
  status = SettleImport();
  if (!status.ok()) {
    data_.Close();
    return status;
  }
  {
    OpLock lock;
    Result<bool> change = data_.file().Lock(kChangeLock, LockKind::kShared, kChangeLockWait);
    if (change.ok() && change.value) lock.Set(&data_.file());
    status = change.ok() ? (change.value ? data_.ReadHeader(/*check_size=*/read_only)
                                         : Status(kFileIsAlreadyLocked, owner_.path_))
                         : change.status;
    // After the change lock: a creator links the new file into place and drops its other name
    // before it lets go of the lock.
    if (status.ok() && !read_only) status = data_.file().RefuseSecondName();
    Result<std::string> text;
    if (status.ok()) {
      text = data_.ReadDeclText();
      status = text.status;
    }
    if (status.ok()) {
      Result<FileDecl> stored = DeclFromText(text.value);
      if (!stored.ok()) {
        status = Status(kInvalidDataFile, owner_.path_).WithDetail("declaration unreadable");
      } else if (stored.value.record_length != data_.header().record_length) {
        // The header's slots and the declaration disagree: every read would be cut or overrun.
        status = Status(kInvalidDataFile, owner_.path_).WithDetail("header and declaration differ");
      } else if (!(stored.value == owner_.decl_)) {
        status = Status(kDataFileDoesNotMatchProgram, owner_.path_);
      }
    }
    if (status.ok()) status = CheckKeyFiles();
  }
  if (!read_only && (status.ok() || status.code() == kKeyFileMustBeRebuilt)) {
    // After a power cut the journal's last changes may be missing from the files: they are
    // written again from it before anything is read.
    OpLock lock;
    bool locked = access == Access::kExclusive;
    if (!locked) {
      // Never waits for a station that is reading or writing: that station has opened the file
      // since, and done this.
      Result<bool> change = data_.file().Lock(kChangeLock, LockKind::kExclusive, 0);
      locked = change.ok() && change.value;
      if (locked) lock.Set(&data_.file());
    }
    Status reread = locked ? data_.ReadHeader(/*check_size=*/false)
                           : Status(kFileIsAlreadyLocked, owner_.path_);
    bool trees_open = true;
    for (auto& tree : trees_) trees_open = trees_open && tree->is_open();
    // With process locks a mark may be this process's own batch under way.
    const bool marked = data_.header().flags & kFlagChanging;
    // A program that opens the file alone finds a mark left for Build, which rebuilds.
    if (reread.ok() && trees_open &&
        (!marked || (access == Access::kShared && data_.file().uses_description_locks()))) {
      Status recovered = RecoverFromJournal(/*at_open=*/true);
      if (recovered.ok()) {
        status = CheckKeyFiles();
      } else if (recovered.code() != kKeyFileMustBeRebuilt) {
        status = recovered;
      }
    }
    // The slots the header counts must all be there now; when a key file is missing, the
    // rebuild that follows writes the journal's slots first.
    if (status.ok()) status = data_.ReadHeader();
  }
  if (status.code() == kKeyFileMustBeRebuilt && access == Access::kShared &&
      (data_.header().flags & kFlagChanging) && data_.file().uses_description_locks()) {
    // A station died in the middle of a change: finish it now rather than stop every station.
    OpLock lock;
    Result<bool> change = data_.file().Lock(kChangeLock, LockKind::kExclusive, kChangeLockWait);
    if (change.ok() && change.value) {
      lock.Set(&data_.file());
      status = FinishDeadWritersChange();
      if (status.ok()) status = CheckKeyFiles();
    }
  }
  if (status.code() == kKeyFileMustBeRebuilt && access == Access::kExclusive) {
    open_ = true;  // left open for Build
    needs_build_ = true;
    return status;
  }
  if (!status.ok()) {
    Close();
    return status;
  }
  open_ = true;
  needs_build_ = false;
  seen_counter_ = data_.header().change_counter;
  cursor_ = Cursor();
  owner_.current_position_ = 0;
  return Status();
}

void RecordFile::Impl::Close() {
  damaged_position_ = 0;
  // RecordFile::Close has ended the batch and said how; from the destructor there is no one to
  // tell, and a run not written leaves the file marked for a rebuild.
  if (data_.file().is_open()) (void)EndRun();
  if (appended_ && data_.file().is_open()) CheckpointAtClose();
  appended_ = false;
  batch_depth_ = 0;
  batch_error_ = Status();
  if (data_.file().is_open()) DropHold();
  owner_.held_position_ = 0;
  held_without_lock_ = run_holds_checked_ = run_holds_free_ = false;
  hold_armed_ = false;
  DropScopeLock();
  read_scope_depth_ = 0;
  for (auto& tree : trees_) tree->Close();
  redo_.Close();
  data_.Close();  // closing the description drops the open lock and any other
  open_ = false;
  needs_build_ = false;
  cursor_ = Cursor();
  owner_.current_position_ = 0;
}

Result<const uint8_t*> RecordFile::Impl::RecordSlot(uint32_t position) {
  const DataHeader& header = data_.header();
  if (position < 1 || position > header.slot_count) {
    return {Status(kRecordNotFound, owner_.path_), nullptr};
  }
  Result<const uint8_t*> slot = data_.SlotBytes(position);
  if (slot.ok() && slot.value[0] == kSlotFree) {
    return {Status(kRecordNotFound, owner_.path_), nullptr};
  }
  if (slot.ok() && slot.value[0] != kSlotUsed) return {DamagedSlot(position), nullptr};
  return slot;
}

Status RecordFile::Impl::DamagedSlot(uint32_t position) const {
  return Status(kInvalidDataFile, owner_.path_)
      .WithDetail("slot " + std::to_string(position) + " at byte " +
                  std::to_string(data_.SlotOffset(position)) + " is damaged");
}

Status RecordFile::Impl::ReadSlotRecord(uint32_t position, std::vector<uint8_t>& record) {
  Result<const uint8_t*> slot = RecordSlot(position);
  if (!slot.ok()) return slot.status;
  record.assign(slot.value + kSlotRecordOffset, slot.value + data_.header().slot_length);
  generation_ = SlotGeneration(slot.value);
  return Status();
}

void RecordFile::Impl::DropHold() {
  if (owner_.held_position_ != 0 && !held_without_lock_) {
    data_.file().Unlock(HoldLock(static_cast<uint32_t>(owner_.held_position_)));
  }
  owner_.held_position_ = 0;
  held_without_lock_ = false;
}

void RecordFile::Impl::LockRunHold() {
  run_holds_checked_ = run_holds_free_ = false;
  if (!held_without_lock_) return;
  held_without_lock_ = false;
  // Nobody could take it meanwhile; should the lock still be refused, the hold is let go.
  Result<bool> taken = data_.file().Lock(HoldLock(static_cast<uint32_t>(owner_.held_position_)),
                                         LockKind::kExclusive, 0);
  if (!taken.ok() || !taken.value) owner_.held_position_ = 0;
}

Status RecordFile::Impl::TakeHold(uint32_t position, OpLock& lock) {
  hold_armed_ = false;  // a hold applies to one read, whether it succeeds or not
  const OsFile& file = data_.file();
  if (run_open_ && !run_holds_checked_ && owner_.held_position_ == 0) {
    // Asked once per run: does another station hold any record?
    Result<bool> held = file.LockedByOther(HoldLock(1), LockKind::kExclusive, UINT32_MAX);
    if (!held.ok()) return held.status;
    run_holds_checked_ = true;
    run_holds_free_ = !held.value;
  }
  if (run_open_ && run_holds_free_) {
    if (owner_.held_position_ == static_cast<int32_t>(position)) return Status();  // held already
    DropHold();
    owner_.held_position_ = static_cast<int32_t>(position);
    held_without_lock_ = true;
    return Status();
  }
  Result<bool> taken = file.Lock(HoldLock(position), LockKind::kExclusive, 0);
  if (taken.ok() && !taken.value && hold_wait_ > 0) {
    // Wait without the change lock, so that the holder can finish its write meanwhile.
    Status ended = EndRun();
    if (!ended.ok()) return ended;
    if (owner_.access_ != Access::kExclusive) {
      file.Unlock(kChangeLock);
      lock.Set(nullptr);
    }
    taken = file.Lock(HoldLock(position), LockKind::kExclusive, hold_wait_);
    if (taken.ok() && owner_.access_ != Access::kExclusive) {
      OpLock again;
      Status status = Begin(LockKind::kShared, again, /*share_scope=*/false);
      if (!status.ok()) {
        if (taken.value) file.Unlock(HoldLock(position));
        return status;
      }
      // Keep the change lock for the re-read that follows.
      lock.Set(&file);
      again.Set(nullptr);
    }
  }
  if (!taken.ok()) return taken.status;
  if (!taken.value) return Status(kRecordIsAlreadyHeld, owner_.path_);
  if (owner_.held_position_ != static_cast<int32_t>(position)) DropHold();
  owner_.held_position_ = static_cast<int32_t>(position);
  held_without_lock_ = false;
  hold_armed_ = false;
  return Status();
}

Result<bool> RecordFile::Impl::Candidate(bool forward, std::vector<uint8_t>& entry,
                                         uint32_t& position, LeafPlace* place) {
  if (cursor_.kind == Cursor::Kind::kRecordOrder) {
    const DataHeader& header = data_.header();
    uint32_t p;
    if (forward) {
      if (cursor_.mark == Mark::kEnd) return {Status(), false};
      p = cursor_.mark == Mark::kStart   ? 1
          : cursor_.mark == Mark::kAfter ? cursor_.position + 1
                                         : std::max<uint32_t>(cursor_.position, 1);
    } else {
      if (cursor_.mark == Mark::kStart) return {Status(), false};
      p = cursor_.mark == Mark::kEnd ? header.slot_count
                                     : std::min(cursor_.position - 1, header.slot_count);
    }
    slot_.resize(header.slot_length);
    for (; p >= 1 && p <= header.slot_count; forward ? ++p : --p) {
      Status status = data_.ReadSlot(p, slot_.data());
      if (!status.ok()) return {status, false};
      if (slot_[0] == kSlotUsed) {
        position = p;
        return {Status(), true};
      }
      if (slot_[0] != kSlotFree) {
        position = p;  // so that a read can move past it
        return {DamagedSlot(p), false};
      }
    }
    return {Status(), false};
  }
  KeyTree& tree = *trees_[cursor_.key];
  entry.resize(tree.entry_length());
  if (cursor_.mark == Mark::kAfter && place) {
    // The usual step of a walk: from the leaf of the entry last returned, without a descent.
    *place = cursor_.place;
    Result<StepResult> step = tree.StepFrom(*place, cursor_.entry.data(), forward, entry.data());
    if (!step.ok()) return {step.status, false};
    if (step.value == StepResult::kNone) return {ConfirmEnd(forward), false};
    if (step.value == StepResult::kFound) {
      position = EntryPosition(entry.data(), tree.entry_length());
      return {Status(), true};
    }
  }
  Result<bool> found;
  if (forward) {
    switch (cursor_.mark) {
      case Mark::kStart:
        found = tree.First(entry.data(), place);
        break;
      case Mark::kEnd:
        found = {Status(), false};
        break;
      case Mark::kAt:
      case Mark::kAfter:
        found =
            tree.FirstFrom(cursor_.entry.data(), cursor_.mark == Mark::kAfter, entry.data(), place);
        break;
    }
  } else {
    switch (cursor_.mark) {
      case Mark::kStart:
        found = {Status(), false};
        break;
      case Mark::kEnd:
        found = tree.Last(entry.data(), place);
        break;
      case Mark::kAt:
      case Mark::kAfter:
        found = tree.LastBelow(cursor_.entry.data(), entry.data(), place);
        break;
    }
  }
  if (found.ok() && found.value) position = EntryPosition(entry.data(), tree.entry_length());
  if (found.ok() && !found.value) found.status = ConfirmEnd(forward);
  return found;
}

Status RecordFile::Impl::ConfirmEnd(bool forward) {
  if (cursor_.mark == (forward ? Mark::kEnd : Mark::kStart)) return Status();
  KeyTree& tree = *trees_[cursor_.key];
  if (tree.header().entry_count == 0) return Status();
  std::vector<uint8_t> edge(tree.entry_length());
  Result<bool> found = forward ? tree.Last(edge.data()) : tree.First(edge.data());
  if (!found.ok()) return found.status;
  bool agrees = found.value && cursor_.mark != Mark::kStart && cursor_.mark != Mark::kEnd;
  if (agrees) {
    const int order = std::memcmp(edge.data(), cursor_.entry.data(), edge.size());
    // Nothing after the mark: the last entry is below it (at it, for a mark after an entry).
    const bool after = cursor_.mark == Mark::kAfter;
    agrees = forward ? (after ? order <= 0 : order < 0) : order >= 0;
  }
  if (agrees) return Status();
  return Status(kKeyFileMustBeRebuilt, owner_.KeyFilePath(cursor_.key))
      .WithDetail("the walk stopped before the key's end");
}

Status RecordFile::Impl::Read(bool forward) {
  damaged_position_ = 0;
  if (open_ && cursor_.kind == Cursor::Kind::kNone) return Status(kEntryNotFound, owner_.path_);
  OpLock lock;
  Status status = Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  uint32_t position = 0;
  LeafPlace place;
  Result<bool> found = Candidate(forward, candidate_, position, &place);
  if (!found.ok() && found.status.code() == kInvalidDataFile &&
      cursor_.kind == Cursor::Kind::kRecordOrder && position != 0) {
    // A damaged slot: the walk goes on past it at the next read, so the rest can be read.
    cursor_.position = position;
    cursor_.mark = Mark::kAfter;
    damaged_position_ = position;
  }
  if (!found.ok()) return found.status;
  if (!found.value) return Status(kRecordNotAvailable, owner_.path_);
  if (cursor_.kind == Cursor::Kind::kKey && cursor_.mark == Mark::kAfter) {
    // A walk only ever moves on: an entry that is not past the one last returned comes from
    // damaged links or separators, and following it could go round in circles for ever.
    const int order = std::memcmp(candidate_.data(), cursor_.entry.data(), candidate_.size());
    if (forward ? order <= 0 : order >= 0) {
      return Status(kKeyFileMustBeRebuilt, owner_.KeyFilePath(cursor_.key))
          .WithDetail("entries out of order");
    }
  }
  if (hold_armed_) {
    status = TakeHold(position, lock);
    if (!status.ok()) return status;
  }
  Result<const uint8_t*> slot = RecordSlot(position);
  const uint32_t record_length = owner_.decl_.record_length;
  if (cursor_.kind == Cursor::Kind::kKey) {
    if (slot.status.code() == kRecordNotFound) {
      return Status(kKeyFileMustBeRebuilt, owner_.KeyFilePath(cursor_.key))
          .WithDetail("entry for a free slot");
    }
    if (slot.status.code() == kInvalidDataFile) {
      cursor_.entry.assign(candidate_.begin(), candidate_.end());  // the walk goes on past it
      cursor_.place = place;
      cursor_.mark = Mark::kAfter;
      damaged_position_ = position;
    }
    if (!slot.ok()) return slot.status;
    // A key entry must carry the value of its record; anything else is a damaged key file.
    const KeyCodec& codec = codecs_[cursor_.key];
    value_.resize(codec.key_length());
    codec.Encode({slot.value + kSlotRecordOffset, record_length}, value_.data());
    if (!std::equal(value_.begin(), value_.end(), candidate_.begin()) && !hold_armed_ &&
        owner_.held_position_ != static_cast<int32_t>(position)) {
      return Status(kKeyFileMustBeRebuilt, owner_.KeyFilePath(cursor_.key))
          .WithDetail("entry does not match its record");
    }
    cursor_.entry.assign(candidate_.begin(), candidate_.end());
    cursor_.place = place;
  } else {
    if (!slot.ok()) return slot.status;
    cursor_.position = position;
  }
  cursor_.mark = Mark::kAfter;
  std::memcpy(owner_.record_.data(), slot.value + kSlotRecordOffset, record_length);
  owner_.current_position_ = static_cast<int32_t>(position);
  current_generation_ = SlotGeneration(slot.value);
  return Status();
}

Status RecordFile::Impl::Get(uint32_t position) {
  OpLock lock;
  Status status = Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  std::vector<uint8_t> record;
  status = ReadSlotRecord(position, record);
  if (!status.ok()) return status;
  if (hold_armed_) {
    status = TakeHold(position, lock);
    if (!status.ok()) return status;
    status = ReadSlotRecord(position, record);  // it may have changed while we waited
    if (!status.ok()) return status;
  }
  std::copy(record.begin(), record.end(), owner_.record_.begin());
  owner_.current_position_ = static_cast<int32_t>(position);
  current_generation_ = generation_;
  return Status();
}

Status RecordFile::Impl::GetByKey(size_t key) {
  OpLock lock;
  Status status = Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  const KeyCodec& codec = codecs_[key];
  std::vector<uint8_t> probe(codec.entry_length(), 0), found(codec.entry_length());
  codec.Encode(owner_.record_, probe.data());
  Result<bool> hit = trees_[key]->FirstFrom(probe.data(), false, found.data());
  if (!hit.ok()) return hit.status;
  if (!hit.value || !std::equal(probe.begin(), probe.begin() + codec.key_length(), found.begin())) {
    return Status(kRecordNotFound, owner_.path_);
  }
  const bool holding = hold_armed_;
  const std::vector<uint8_t> asked(owner_.record_.begin(), owner_.record_.end());
  status = Get(EntryPosition(found.data(), codec.entry_length()));
  if (!status.ok() || !holding) return status;
  // The hold may have been had only after a wait, in which the holder may have changed the
  // record's key: a record that no longer has the value asked for is not the one found.
  std::vector<uint8_t> now(codec.entry_length(), 0);
  codec.Encode(owner_.record_, now.data());
  if (std::equal(probe.begin(), probe.begin() + codec.key_length(), now.begin())) return status;
  (void)owner_.Release();
  std::copy(asked.begin(), asked.end(), owner_.record_.begin());
  owner_.current_position_ = 0;
  return Status(kRecordNotFound, owner_.path_);
}

Status RecordFile::Impl::Add() {
  OpLock lock;
  Status status = Begin(LockKind::kExclusive, lock);
  if (!status.ok()) return status;
  DataHeader& header = data_.header();
  bool use_chain = true;
  if (!FreeHeadSound()) {
    // A damaged link would make this add, or the next, write over a record. Where this station
    // may, it lays the chain anew as a dead writer's change is finished (every slot scanned,
    // the keys rewritten in place); inside a batch's run, or where the locks are only the
    // process's, the add goes at the end and the chain waits for a rebuild.
    if (!run_open_ &&
        (owner_.access_ == Access::kExclusive || data_.file().uses_description_locks())) {
      status = Rebuild(/*in_place=*/true);
      if (!status.ok()) return status;
    }
    use_chain = FreeHeadSound();
  }
  uint32_t position = use_chain ? header.free_head : 0;
  uint32_t next_free = 0;
  uint32_t generation = 1;
  slot_.resize(header.slot_length);
  if (position != 0) {
    status = data_.ReadSlot(position, slot_.data());
    if (!status.ok()) return status;
    next_free = FreeSlotLink(slot_.data());
    // A form that still shows the record deleted from here must not take this one for it.
    generation = SlotGeneration(slot_.data()) + 1;
  } else {
    if (header.slot_count == UINT32_MAX - 1) return Status(kAccessDenied, owner_.path_);
    position = header.slot_count + 1;
  }
  std::vector<std::vector<uint8_t>> entries;
  for (size_t k = 0; k < codecs_.size(); ++k) {
    entries.emplace_back(codecs_[k].entry_length());
    codecs_[k].EncodeEntry(owner_.record_, position, entries.back().data());
    if (!owner_.decl_.keys[k].duplicates) {
      std::vector<uint8_t> probe = entries.back(), hit(probe.size());
      std::fill(probe.end() - kPositionBytes, probe.end(), 0);
      Result<bool> found = trees_[k]->FirstFrom(probe.data(), false, hit.data());
      if (!found.ok()) return found.status;
      if (found.value && std::equal(probe.begin(), probe.end() - kPositionBytes, hit.begin())) {
        return Status(kCreatesDuplicateKey, owner_.path_);
      }
    }
  }
  ChangeUndo undo;
  status = PrepareChange(undo, position);
  if (!status.ok()) return status;
  const bool from_chain = use_chain && header.free_head != 0;
  if (from_chain) undo.old_slot = slot_;
  status = StartChange(lock);
  for (size_t k = 0; k < trees_.size() && status.ok(); ++k) {
    status = KeyStep(undo, k, entries[k], /*insert=*/true);
  }
  MakeUsedSlot(slot_.data(), generation, owner_.record_);
  if (status.ok()) status = WriteChangedSlot(undo, slot_.data());
  if (!status.ok()) return FailChange(undo, status);
  ++header.record_count;
  if (from_chain) {
    header.free_head = next_free;
  } else {
    header.slot_count = position;
  }
  status = CompleteChange(undo);
  if (status.ok()) {
    owner_.current_position_ = static_cast<int32_t>(position);
    current_generation_ = generation;
  }
  return status;
}

Status RecordFile::Impl::BeginRewrite(uint32_t position, OpLock& lock,
                                      std::vector<uint8_t>& old_record) {
  Status status = Begin(LockKind::kExclusive, lock);
  if (!status.ok()) return status;
  // A record this station holds cannot be held by another.
  if (owner_.held_position_ != static_cast<int32_t>(position) && !(run_open_ && run_holds_free_)) {
    Result<bool> held = data_.file().LockedByOther(HoldLock(position), LockKind::kExclusive);
    if (!held.ok()) return held.status;
    if (held.value) return Status(kRecordIsAlreadyHeld, owner_.path_);
  }
  return ReadSlotRecord(position, old_record);
}

Status RecordFile::Impl::Put() {
  const auto position = static_cast<uint32_t>(owner_.current_position_);
  if (open_ && position == 0) return Status(kRecordNotAvailable, owner_.path_);
  OpLock lock;
  std::vector<uint8_t> old_record;
  Status status = BeginRewrite(position, lock, old_record);
  if (!status.ok()) return status;
  std::vector<std::vector<uint8_t>> old_entries, new_entries;
  for (size_t k = 0; k < codecs_.size(); ++k) {
    old_entries.emplace_back(codecs_[k].entry_length());
    new_entries.emplace_back(codecs_[k].entry_length());
    codecs_[k].EncodeEntry(old_record, position, old_entries.back().data());
    codecs_[k].EncodeEntry(owner_.record_, position, new_entries.back().data());
    if (!owner_.decl_.keys[k].duplicates && old_entries[k] != new_entries[k]) {
      std::vector<uint8_t> probe = new_entries[k], hit(probe.size());
      std::fill(probe.end() - kPositionBytes, probe.end(), 0);
      Result<bool> found = trees_[k]->FirstFrom(probe.data(), false, hit.data());
      if (!found.ok()) return found.status;
      if (found.value && EntryPosition(hit.data(), hit.size()) != position &&
          std::equal(probe.begin(), probe.end() - kPositionBytes, hit.begin())) {
        return Status(kCreatesDuplicateKey, owner_.path_);
      }
    }
  }
  if (old_record != owner_.record_) {
    ChangeUndo undo;
    status = PrepareChange(undo, position);
    if (!status.ok()) return status;
    const uint32_t generation = generation_;  // the slot keeps its record's generation
    undo.old_slot.resize(data_.header().slot_length);
    MakeUsedSlot(undo.old_slot.data(), generation, old_record);
    status = StartChange(lock);
    for (size_t k = 0; k < trees_.size() && status.ok(); ++k) {
      if (old_entries[k] == new_entries[k]) continue;
      status = KeyStep(undo, k, old_entries[k], /*insert=*/false);
      if (status.ok()) status = KeyStep(undo, k, new_entries[k], /*insert=*/true);
    }
    slot_.resize(data_.header().slot_length);
    MakeUsedSlot(slot_.data(), generation, owner_.record_);
    if (status.ok()) status = WriteChangedSlot(undo, slot_.data());
    if (!status.ok()) return FailChange(undo, status);
    status = CompleteChange(undo);
    if (!status.ok()) return status;
  }
  if (owner_.held_position_ == static_cast<int32_t>(position)) DropHold();
  return Status();
}

Status RecordFile::Impl::Delete() {
  const auto position = static_cast<uint32_t>(owner_.current_position_);
  if (open_ && position == 0) return Status(kRecordNotAvailable, owner_.path_);
  OpLock lock;
  std::vector<uint8_t> old_record;
  Status status = BeginRewrite(position, lock, old_record);
  if (!status.ok()) return status;
  ChangeUndo undo;
  status = PrepareChange(undo, position);
  if (!status.ok()) return status;
  const uint32_t generation = generation_;
  undo.old_slot.resize(data_.header().slot_length);
  MakeUsedSlot(undo.old_slot.data(), generation, old_record);
  status = StartChange(lock);
  for (size_t k = 0; k < trees_.size() && status.ok(); ++k) {
    std::vector<uint8_t> entry(codecs_[k].entry_length());
    codecs_[k].EncodeEntry(old_record, position, entry.data());
    status = KeyStep(undo, k, entry, /*insert=*/false);
  }
  DataHeader& header = data_.header();
  slot_.resize(header.slot_length);
  MakeFreeSlot(slot_.data(), header.slot_length, generation, header.free_head);
  if (status.ok()) status = WriteChangedSlot(undo, slot_.data());
  if (!status.ok()) return FailChange(undo, status);
  header.free_head = position;
  --header.record_count;
  status = CompleteChange(undo);
  if (!status.ok()) return status;
  if (owner_.held_position_ == static_cast<int32_t>(position)) DropHold();
  owner_.current_position_ = 0;
  return Status();
}

}  // namespace store
