// Rebuilding the key files of a record file from its data file, and repairing the data file's
// counts and free chain after a writer died mid-change.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/store/byte_order.h"
#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

// The most memory a rebuild's sorting of the key entries takes, all keys together; a larger
// file sorts in runs on the disk.
constexpr size_t kSortMemory = size_t{24} << 20;

}  // namespace

Status RecordFile::Impl::Build() {
  if (!open_) return Status(kFileNotOpen, owner_.path_);
  if (owner_.access_ != Access::kExclusive) return Status(kExclusiveAccessRequired, owner_.path_);
  OpLock lock;
  Status status = LockChangesExclusively(lock);
  if (!status.ok()) return status;
  status = Rebuild(/*in_place=*/false);
  needs_build_ = !status.ok();
  return status;
}

Status RecordFile::Impl::FinishDeadWritersChange() {
  // Under the exclusive change lock: nobody else is writing, so a mark on the data file was
  // left by a station that died.
  // The slots the header counts may still be in the journal only.
  Status status = data_.ReadHeader(/*check_size=*/false);
  if (!status.ok()) return status;
  if (!(data_.header().flags & kFlagChanging)) return data_.ReadHeader();  // another did it
  for (auto& tree : trees_) {
    if (!tree->is_open()) {
      return Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("a key file is missing");
    }
  }
  // Most often the journal holds the whole change; only a change it cannot explain needs the
  // key files rebuilt.
  status = RecoverFromJournal(/*at_open=*/false);
  if (status.code() != kKeyFileMustBeRebuilt) return status.ok() ? CheckKeyFiles() : status;
  return Rebuild(/*in_place=*/true);
}

Status RecordFile::Impl::Rebuild(bool in_place) {
  const OsFile& file = data_.file();
  DataHeader& header = data_.header();
  // The journal's changes reach the data file first (the key files are built anew anyway).
  Status journal = redo_.Open(owner_.path_, header.file_id, /*make=*/false);
  if (!journal.ok() && journal.code() != kFileNotFound) return journal;
  if (journal.ok()) {
    Result<JournalChain> chain = redo_.Read(/*with_writes=*/true);
    if (!chain.ok()) return chain.status.NamingFile(redo_.path());
    if (JournalContinues(chain.value, header)) {
      Status replayed = ReplayChain(chain.value, /*data_only=*/true);
      // Past the slots the journal counts lies only space made for a change never journaled.
      if (replayed.ok()) replayed = GiveBackSpace();
      if (!replayed.ok()) return replayed;
    }
  }
  // A writer of the previous release that died in the middle of a slot left half of it.
  Status replayed = data_.ReplayJournal();
  if (!replayed.ok()) return replayed;
  // A rebuild killed halfway leaves its new key files beside the old ones.
  for (size_t k = 0; k < codecs_.size(); ++k) KeyTree::RemoveLeftovers(owner_.KeyFilePath(k));
  Result<uint64_t> size = file.Size();
  if (!size.ok()) return size.status;
  const uint64_t slots = size.value > header.header_length
                             ? (size.value - header.header_length) / header.slot_length
                             : 0;
  if (slots >= UINT32_MAX) return Status(kInvalidDataFile, owner_.path_).WithDetail("too large");

  // One pass over the slots: the records' entries for every key, and the free slots.
  std::vector<std::unique_ptr<EntrySorter>> entries;
  size_t per_entry = 0;
  for (const KeyCodec& codec : codecs_) per_entry += codec.entry_length() + 16;
  for (size_t k = 0; k < codecs_.size(); ++k) {
    const uint32_t length = codecs_[k].entry_length();
    entries.push_back(std::make_unique<EntrySorter>(
        length, kSortMemory / std::max<size_t>(per_entry, 1) * (length + 16),
        owner_.KeyFilePath(k)));
  }
  std::vector<uint8_t> entry;
  std::vector<uint32_t> free_slots;
  std::vector<uint32_t> free_generations;  // a free slot keeps its generation
  uint32_t records = 0;
  constexpr size_t kSlotsPerRead = 8192;
  std::vector<uint8_t> chunk;
  for (uint64_t first = 1; first <= slots; first += kSlotsPerRead) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kSlotsPerRead, slots - first + 1));
    chunk.resize(n * header.slot_length);
    Status status =
        file.ReadAt(data_.SlotOffset(static_cast<uint32_t>(first)), chunk.data(), chunk.size());
    if (!status.ok()) return status;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* slot = chunk.data() + i * header.slot_length;
      const auto position = static_cast<uint32_t>(first + i);
      if (slot[0] == kSlotFree) {
        free_slots.push_back(position);
        free_generations.push_back(SlotGeneration(slot));
      } else if (slot[0] == kSlotUsed) {
        ++records;
        std::span<const uint8_t> record(slot + kSlotRecordOffset, header.record_length);
        for (size_t k = 0; k < codecs_.size(); ++k) {
          entry.resize(codecs_[k].entry_length());
          codecs_[k].EncodeEntry(record, position, entry.data());
          status = entries[k]->Add(entry.data());
          if (!status.ok()) return status;
        }
      } else {
        return DamagedSlot(position);
      }
    }
  }

  // Mark the change, write every key file anew, then the free chain and the counts. The
  // counter is odd while the rebuild runs (a writer that died left it odd already) and even
  // after it, like any change's.
  header.flags |= kFlagChanging;
  header.change_counter += (header.change_counter % 2 == 0) ? 1 : 2;
  Status status = data_.WriteHeader();
  if (status.ok()) status = data_.Sync();
  // The journal's slots are on the disk with the mark: it starts over at the mark, so that
  // it can never be written over the files this rebuild makes.
  if (status.ok() && redo_.is_open()) {
    status = redo_.Reset(header.change_counter).NamingFile(redo_.path());
  }
  const uint64_t final_counter = header.change_counter + 1;
  for (size_t k = 0; k < codecs_.size() && status.ok(); ++k) {
    if (!in_place) trees_[k]->Close();
    status = entries[k]->Finish();
    if (!status.ok()) break;
    KeyHeader key_header;
    key_header.key_index = static_cast<uint32_t>(k);
    key_header.entry_length = codecs_[k].entry_length();
    key_header.file_id = header.file_id;
    key_header.decl_crc = KeyDeclChecksum(owner_.decl_, k);
    key_header.data_counter = final_counter;
    const uint64_t count = entries[k]->count();
    status = in_place ? trees_[k]->Rewrite(key_header, *entries[k], count)
                      : KeyTree::WriteSorted(owner_.KeyFilePath(k), key_header, *entries[k], count,
                                             owner_.path_);
    entries[k].reset();
  }
  data_.DropSlotCache();  // free links are written past the slot cache
  std::vector<uint8_t> link(kSlotRecordOffset + 4, 0);
  link[0] = kSlotFree;
  for (size_t i = 0; i < free_slots.size() && status.ok(); ++i) {
    bytes::PutLe32(link.data() + kSlotGenerationOffset, free_generations[i]);
    bytes::PutLe32(link.data() + kSlotRecordOffset,
                   i + 1 < free_slots.size() ? free_slots[i + 1] : 0);
    status = file.WriteAt(data_.SlotOffset(free_slots[i]), link.data(), link.size());
  }
  const uint64_t whole = header.header_length + slots * header.slot_length;
  if (status.ok() && size.value > whole) status = file.Truncate(whole);  // a torn last slot
  if (status.ok()) status = data_.Sync();
  if (!status.ok()) return status;
  header.record_count = records;
  header.slot_count = static_cast<uint32_t>(slots);
  header.free_head = free_slots.empty() ? 0 : free_slots.front();
  header.flags &= ~kFlagChanging;
  header.change_counter = final_counter;
  status = data_.WriteHeader();
  if (status.ok()) status = data_.Sync();
  if (!status.ok()) return status;
  seen_counter_ = final_counter;
  // Everything is synced: the journal starts over, so that none of its entries is used again.
  if (redo_.is_open()) {
    status = redo_.Reset(final_counter).NamingFile(redo_.path());
    if (!status.ok()) return status;
  }
  return CheckKeyFiles();
}

}  // namespace store
