#include "platform/store/bulk_append.h"

#include <algorithm>
#include <cstring>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"
#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

constexpr char kJournalMagic[8] = {'R', 'E', 'C', 'I', 'M', 'P', 'T', '1'};
constexpr size_t kJournalBytes = 64;
constexpr uint32_t kStateWriting = 1;
constexpr uint32_t kStateCommitted = 2;
constexpr uint32_t kStateMoved = 3;  // replace: the rows are in the old slots, the tail to cut
constexpr uint32_t kReplaceFlag = 1;
// Slots gathered before they are written: bounded, whatever the size of the import.
constexpr size_t kPendingBytes = size_t{1} << 20;

struct ImportJournal {
  uint64_t file_id = 0;
  uint32_t state = 0;
  uint32_t flags = 0;
  uint32_t old_slots = 0;
  uint32_t old_records = 0;
  uint64_t old_size = 0;
  uint32_t appended = 0;
};

void Encode(const ImportJournal& j, uint8_t* out) {
  std::memset(out, 0, kJournalBytes);
  std::memcpy(out, kJournalMagic, 8);
  bytes::PutLe64(out + 8, j.file_id);
  bytes::PutLe32(out + 16, j.state);
  bytes::PutLe32(out + 20, j.flags);
  bytes::PutLe32(out + 24, j.old_slots);
  bytes::PutLe32(out + 28, j.old_records);
  bytes::PutLe64(out + 32, j.old_size);
  bytes::PutLe32(out + 40, j.appended);
  bytes::PutLe32(out + 44, Crc32(out, 44));
}

bool Decode(const uint8_t* in, ImportJournal& j) {
  if (std::memcmp(in, kJournalMagic, 8) != 0 || bytes::GetLe32(in + 44) != Crc32(in, 44)) {
    return false;
  }
  j.file_id = bytes::GetLe64(in + 8);
  j.state = bytes::GetLe32(in + 16);
  j.flags = bytes::GetLe32(in + 20);
  j.old_slots = bytes::GetLe32(in + 24);
  j.old_records = bytes::GetLe32(in + 28);
  j.old_size = bytes::GetLe64(in + 32);
  j.appended = bytes::GetLe32(in + 40);
  return j.state == kStateWriting || j.state == kStateCommitted || j.state == kStateMoved;
}

// Writes the journal under its name: made aside, synced, renamed, the folder synced, so that
// the name never stands for a journal cut short.
Status WriteJournal(const std::string& data_path, const ImportJournal& j) {
  const std::string path = ImportJournalPath(data_path);
  uint8_t raw[kJournalBytes];
  Encode(j, raw);
  OsFile out;
  std::string aside;
  Status status = CreateAside(path, out, &aside);
  if (status.ok()) status = out.MatchOwnerAndMode(data_path);
  if (status.ok()) status = out.WriteAt(0, raw, sizeof raw);
  if (status.ok()) status = out.Sync();
  out.Close();
  if (status.ok()) status = RenameFile(aside, path);
  if (status.ok()) return SyncFolderOf(path);
  if (!aside.empty()) RemoveFile(aside);
  return status.NamingFile(path);
}

Status RemoveJournal(const std::string& data_path) {
  const std::string path = ImportJournalPath(data_path);
  RemoveFile(path);
  return SyncFolderOf(path);
}

}  // namespace

std::string ImportJournalPath(const std::string& data_path) { return BasePath(data_path) + ".IMP"; }

// Under the exclusive change lock, with the data header read: cuts off what the import wrote.
Status RecordFile::Impl::UndoImport(uint64_t old_size) {
  data_.DropSlotCache();
  Result<uint64_t> size = data_.file().Size();
  if (!size.ok()) return size.status;
  // Never longer: a file found shorter keeps what it has (zeros would read as damaged slots).
  Status status = size.value > old_size ? data_.file().Truncate(old_size) : Status();
  if (status.ok()) status = data_.Sync();
  if (status.ok()) status = RemoveJournal(owner_.path_);
  return status;
}

// Under the exclusive change lock, with the data header read: the import was committed, so its
// records stay. With replace, the last rows are moved into the old slots (each taking its
// generation plus one, so that no one takes a new record for the old one) and the file is cut
// to the new records; then the key files are built from the data file and the journal removed.
// Each step may be done again after a kill: the moved rows' sources stay until the journal
// says they were moved.
Status RecordFile::Impl::FinishImport(uint32_t old_slots, uint32_t appended, bool replace,
                                      bool moved) {
  const DataHeader& header = data_.header();
  data_.DropSlotCache();
  Status status;
  if (replace && !moved) {
    // Rows old_slots + appended - m + 1 .. old_slots + appended into slots 1..m: the sources lie
    // past every slot written, so a second run reads them unchanged.
    const uint32_t m = std::min(old_slots, appended);
    const uint32_t source = old_slots + appended - m + 1;
    constexpr uint32_t kSlotsPerMove = 8192;
    std::vector<uint8_t> rows, old;
    for (uint32_t first = 1; first <= m && status.ok(); first += kSlotsPerMove) {
      const uint32_t n = std::min(kSlotsPerMove, m - first + 1);
      rows.resize(size_t{n} * header.slot_length);
      old.resize(rows.size());
      status = data_.file().ReadAt(data_.SlotOffset(source + first - 1), rows.data(), rows.size());
      if (status.ok())
        status = data_.file().ReadAt(data_.SlotOffset(first), old.data(), old.size());
      for (uint32_t i = 0; i < n && status.ok(); ++i) {
        uint8_t* slot = rows.data() + size_t{i} * header.slot_length;
        bytes::PutLe32(slot + kSlotGenerationOffset,
                       SlotGeneration(old.data() + size_t{i} * header.slot_length) + 1);
      }
      if (status.ok())
        status = data_.file().WriteAt(data_.SlotOffset(first), rows.data(), rows.size());
    }
    if (status.ok()) status = data_.Sync();
    if (status.ok()) {
      ImportJournal journal;
      journal.file_id = header.file_id;
      journal.state = kStateMoved;
      journal.flags = kReplaceFlag;
      journal.old_slots = old_slots;
      journal.old_records = header.record_count;
      journal.old_size = header.header_length + uint64_t{old_slots} * header.slot_length;
      journal.appended = appended;
      status = WriteJournal(owner_.path_, journal);
    }
    moved = status.ok();
  }
  if (replace && moved) {
    // The header names the new slots before the file is cut to them (a file shorter than its
    // slots is refused), marked as changing: the rebuild below sets the counts and clears it.
    DataHeader& cut = data_.header();
    cut.slot_count = appended;
    cut.record_count = appended;
    cut.free_head = 0;
    cut.flags |= kFlagChanging;
    if (cut.change_counter % 2 == 0) ++cut.change_counter;
    status = data_.WriteHeader();
    if (status.ok()) status = data_.Sync();
    if (status.ok()) {
      status =
          data_.file().Truncate(header.header_length + uint64_t{appended} * header.slot_length);
    }
    if (status.ok()) status = data_.Sync();
  }
  if (status.ok()) status = Rebuild(/*in_place=*/false);
  if (status.ok()) status = RemoveJournal(owner_.path_);
  return status;
}

Status RecordFile::Impl::SettleImport() {
  const std::string journal_path = ImportJournalPath(owner_.path_);
  if (!FileExists(journal_path)) return Status();
  if (owner_.access_ == Access::kReadOnly) {
    // A reader settles it through an open for writing of its own, where the file allows one.
    RecordFile writer(owner_.path_, owner_.decl_);
    if (writer.Open(Access::kShared).ok()) import_note_ = writer.SettledImport();
    (void)writer.Close();
    if (!FileExists(journal_path)) return Status();
    return Status(kKeyFileMustBeRebuilt, owner_.path_)
        .WithDetail("an import was left unfinished; open the file for writing to settle it");
  }
  OpLock lock;
  Status status = LockChangesExclusively(lock);
  if (!status.ok()) return status;
  status = data_.ReadHeader();
  // A file with a second name is never written (the open that follows says so).
  if (status.ok() && !data_.file().RefuseSecondName().ok()) return Status();
  if (!status.ok()) return status;
  Result<std::string> text = data_.ReadDeclText();
  if (!text.ok()) return text.status;
  Result<FileDecl> stored = DeclFromText(text.value);
  // Another declaration is refused by the open that follows; its keys are not built here.
  if (!stored.ok() || !(stored.value == owner_.decl_)) return Status();
  OsFile in;
  status = in.OpenReadOnly(journal_path);
  if (status.code() == kFileNotFound) return Status();  // another station settled it
  uint8_t raw[kJournalBytes];
  if (status.ok()) status = in.ReadAt(0, raw, sizeof raw);
  in.Close();
  if (!status.ok()) return status.NamingFile(journal_path);
  ImportJournal journal;
  if (!Decode(raw, journal) || journal.file_id != data_.header().file_id) {
    return Status(kInvalidDataFile, journal_path)
        .WithDetail("the import journal is damaged or belongs to another file");
  }
  const std::string name = owner_.path_;
  if (journal.state == kStateWriting) {
    status = UndoImport(journal.old_size);
    if (status.ok()) {
      import_note_ = "an import into " + name +
                     " was stopped before it ended; it was undone, and the file holds the " +
                     std::to_string(data_.header().record_count) + " records it held before";
    }
  } else {
    status = FinishImport(journal.old_slots, journal.appended, journal.flags & kReplaceFlag,
                          journal.state == kStateMoved);
    if (status.ok()) {
      import_note_ = "an import into " + name +
                     " was stopped after all its rows were written; it was finished, and the "
                     "file holds " +
                     std::to_string(data_.header().record_count) + " records";
    }
  }
  // The open goes on to open the key files as usual.
  for (auto& tree : trees_) tree->Close();
  return status;
}

const std::string& RecordFile::SettledImport() const {
  static const std::string kNone;
  return impl_ ? impl_->import_note_ : kNone;
}

BulkAppend::BulkAppend(RecordFile& file) : file_(file) {}

BulkAppend::~BulkAppend() {
  if (begun_) (void)Abandon();
}

Status BulkAppend::Begin(bool replace) {
  RecordFile::Impl& impl = *file_.impl_;
  if (!impl.open_) return Status(kFileNotOpen, file_.path());
  if (file_.access() != Access::kExclusive) return Status(kExclusiveAccessRequired, file_.path());
  if (impl.needs_build_) return Status(kKeyFileMustBeRebuilt, file_.path());
  Status status = impl.data_.ReadHeader();
  if (!status.ok()) return status;
  const DataHeader& header = impl.data_.header();
  Result<uint64_t> size = impl.data_.file().Size();
  if (!size.ok()) return size.status;
  replace_ = replace;
  old_slots_ = header.slot_count;
  // A last slot cut short by a crash stays out of the slots, as the rebuild leaves it.
  old_size_ = header.header_length + uint64_t{old_slots_} * header.slot_length;
  if (size.value > old_size_) {
    status = impl.data_.file().Truncate(old_size_);
    if (!status.ok()) return status;
  }
  // The rows and the keys built from them are written past the redo journal.
  status = impl.SetJournalAside();
  if (!status.ok()) return status;
  // A journal a killed import was writing aside (never under its name) is of no use.
  KeyTree::RemoveLeftovers(ImportJournalPath(file_.path()));
  ImportJournal journal;
  journal.file_id = header.file_id;
  journal.state = kStateWriting;
  journal.flags = replace ? kReplaceFlag : 0;
  journal.old_slots = old_slots_;
  journal.old_records = header.record_count;
  journal.old_size = old_size_;
  status = WriteJournal(file_.path(), journal);
  if (!status.ok()) return status;
  begun_ = true;
  appended_ = flushed_ = 0;
  pending_.clear();
  return Status();
}

Status BulkAppend::Append(std::span<const uint8_t> record) {
  RecordFile::Impl& impl = *file_.impl_;
  const DataHeader& header = impl.data_.header();
  if (!begun_) return Status(kFileNotOpen, file_.path());
  if (uint64_t{old_slots_} + appended_ + 1 >= UINT32_MAX) {
    return Status(kInvalidDataFile, file_.path()).WithDetail("too many records");
  }
  const size_t at = pending_.size();
  pending_.resize(at + header.slot_length, 0);
  pending_[at] = kSlotUsed;
  bytes::PutLe32(pending_.data() + at + kSlotGenerationOffset, 1);
  std::memcpy(pending_.data() + at + kSlotRecordOffset, record.data(),
              std::min<size_t>(record.size(), header.record_length));
  ++appended_;
  return pending_.size() >= kPendingBytes ? Flush() : Status();
}

Status BulkAppend::Flush() {
  if (pending_.empty()) return Status();
  RecordFile::Impl& impl = *file_.impl_;
  Status status = impl.data_.file().WriteAt(impl.data_.SlotOffset(old_slots_ + flushed_ + 1),
                                            pending_.data(), pending_.size());
  if (!status.ok()) return status;
  flushed_ = appended_;
  pending_.clear();
  return Status();
}

Result<bool> BulkAppend::ReadRecord(uint32_t position, std::vector<uint8_t>& record) {
  RecordFile::Impl& impl = *file_.impl_;
  const DataHeader& header = impl.data_.header();
  if (position == 0 || position > old_slots_ + appended_) return {Status(), false};
  record.resize(header.record_length);
  if (position > old_slots_ && position - old_slots_ - 1 >= flushed_) {
    const size_t at =
        size_t{position - old_slots_ - 1 - flushed_} * header.slot_length + kSlotRecordOffset;
    std::memcpy(record.data(), pending_.data() + at, header.record_length);
    return {Status(), true};
  }
  slot_.resize(header.slot_length);
  Status status =
      impl.data_.file().ReadAt(impl.data_.SlotOffset(position), slot_.data(), slot_.size());
  if (!status.ok()) return {status, false};
  if (slot_[0] != kSlotUsed) return {Status(), false};
  std::memcpy(record.data(), slot_.data() + kSlotRecordOffset, header.record_length);
  return {Status(), true};
}

Status BulkAppend::ForEachOldRecord(
    const std::function<void(uint32_t position, std::span<const uint8_t> record)>& visit) {
  RecordFile::Impl& impl = *file_.impl_;
  const DataHeader& header = impl.data_.header();
  constexpr uint32_t kSlotsPerRead = 8192;
  std::vector<uint8_t> chunk;
  for (uint32_t first = 1; first <= old_slots_; first += kSlotsPerRead) {
    const uint32_t n = std::min(kSlotsPerRead, old_slots_ - first + 1);
    chunk.resize(size_t{n} * header.slot_length);
    Status status =
        impl.data_.file().ReadAt(impl.data_.SlotOffset(first), chunk.data(), chunk.size());
    if (!status.ok()) return status;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* slot = chunk.data() + size_t{i} * header.slot_length;
      if (slot[0] == kSlotUsed) {
        visit(first + i, std::span<const uint8_t>(slot + kSlotRecordOffset, header.record_length));
      } else if (slot[0] != kSlotFree) {
        return impl.DamagedSlot(first + i);
      }
    }
  }
  return Status();
}

Status BulkAppend::Commit() {
  if (!begun_) return Status(kFileNotOpen, file_.path());
  RecordFile::Impl& impl = *file_.impl_;
  Status status = Flush();
  if (status.ok()) status = impl.data_.Sync();
  if (status.ok()) {
    ImportJournal journal;
    journal.file_id = impl.data_.header().file_id;
    journal.state = kStateCommitted;
    journal.flags = replace_ ? kReplaceFlag : 0;
    journal.old_slots = old_slots_;
    journal.old_records = impl.data_.header().record_count;
    journal.old_size = old_size_;
    journal.appended = appended_;
    status = WriteJournal(file_.path(), journal);
  }
  if (!status.ok()) {
    Status undone = Abandon();
    (void)undone;  // the journal left behind has the next open undo it
    return status;
  }
  begun_ = false;
  RecordFile::Impl::OpLock lock;
  status = impl.LockChangesExclusively(lock);
  if (!status.ok()) return status;
  status = impl.FinishImport(old_slots_, appended_, replace_, /*moved=*/false);
  // Left unfinished, the committed journal has the next open finish it.
  impl.needs_build_ = !status.ok();
  return status;
}

Status BulkAppend::Abandon() {
  if (!begun_) return Status();
  begun_ = false;
  pending_.clear();
  return file_.impl_->UndoImport(old_size_);
}

}  // namespace store
