// Bringing a record file's data file and key files into step with its redo journal: after a
// writer died or the power was cut, the journal's entries are written into the files again.
#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

bool WritesKeys(const JournalEntry& entry) {
  for (const JournalWrite& write : entry.writes) {
    if (write.file != 0) return true;
  }
  return false;
}

}  // namespace

bool JournalContinues(const JournalChain& chain, const DataHeader& header) {
  if (!chain.present || header.change_counter < chain.base) return false;
  if (!(header.flags & kFlagChanging)) return chain.tail() >= header.change_counter;
  // A change's mark is one past the counter its entries start from; a rebuild's mark is where
  // the journal was started over, and only the rebuild can finish it.
  return chain.tail() > header.change_counter || chain.tail() + 1 == header.change_counter;
}

Status RecordFile::Impl::ReplayChain(const JournalChain& chain, bool data_only) {
  data_.DropSlotCache();
  // A run's entries hold only its slots until the one that ends it: those after the chain's
  // last entry with key pages belong to a run that was cut short.
  size_t cut = chain.entries.size();
  while (!data_only && !trees_.empty() && cut > 0 && !WritesKeys(chain.entries[cut - 1])) --cut;
  for (size_t i = 0; i < cut; ++i) {
    for (const JournalWrite& write : chain.entries[i].writes) {
      Status status;
      if (write.file == 0) {
        status = data_.file().WriteAt(write.offset, write.bytes.data(), write.bytes.size());
      } else if (data_only) {
        continue;
      } else if (write.file > trees_.size() || !trees_[write.file - 1]->is_open()) {
        return Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("a key file is missing");
      } else {
        status = trees_[write.file - 1]->WriteRaw(write.offset, write.bytes);
      }
      if (!status.ok()) return status;
    }
  }
  Status status = data_.ReadHeader(/*check_size=*/false);
  for (auto& tree : trees_) {
    if (data_only || !status.ok()) break;
    tree->DropCache();
    status = tree->ReadHeader();
  }
  if (status.ok() && cut < chain.entries.size()) status = FinishCutRun(chain, cut);
  return status;
}

Status RecordFile::Impl::FinishCutRun(const JournalChain& chain, size_t first) {
  const Status unexplained =
      Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("a change was left unfinished");
  const DataHeader& header = data_.header();
  for (auto& tree : trees_) tree->HoldWrites();
  auto give_up = [&](Status why) {
    for (auto& tree : trees_) tree->DiscardWrites();
    return why;
  };
  // Each slot's newest image in the run, and the data header the run's last entry left.
  std::map<uint32_t, std::vector<uint8_t>> slots;
  const std::vector<uint8_t>* last_header = nullptr;
  std::vector<uint8_t> old(header.slot_length), entry;
  for (size_t i = first; i < chain.entries.size(); ++i) {
    for (const JournalWrite& write : chain.entries[i].writes) {
      if (write.offset == 0) {
        last_header = &write.bytes;
        continue;
      }
      if (write.offset < header.header_length || write.bytes.size() != header.slot_length ||
          (write.offset - header.header_length) % header.slot_length != 0) {
        return give_up(unexplained);
      }
      const auto position =
          static_cast<uint32_t>((write.offset - header.header_length) / header.slot_length + 1);
      // The slot as the change found it: an earlier change of the run's image, or the file's
      // (the run wrote none of its slots).
      if (auto earlier = slots.find(position); earlier != slots.end()) {
        old = earlier->second;
      } else {
        std::fill(old.begin(), old.end(), 0);
        size_t got = 0;
        Status status = data_.file().ReadAt(write.offset, old.data(), old.size(), &got);
        if (!status.ok()) return give_up(status);
      }
      for (size_t k = 0; k < trees_.size(); ++k) {
        entry.resize(codecs_[k].entry_length());
        if (old[0] == kSlotUsed) {
          codecs_[k].EncodeEntry(
              std::span<const uint8_t>(old.data() + kSlotRecordOffset, header.record_length),
              position, entry.data());
          Result<bool> erased = trees_[k]->Erase(entry.data());
          if (!erased.ok()) return give_up(erased.status);
          if (!erased.value) return give_up(unexplained);
        }
        if (write.bytes[0] == kSlotUsed) {
          codecs_[k].EncodeEntry(std::span<const uint8_t>(write.bytes.data() + kSlotRecordOffset,
                                                          header.record_length),
                                 position, entry.data());
          Status status = trees_[k]->Insert(entry.data());
          if (!status.ok()) return give_up(status);
        }
      }
      slots[position] = write.bytes;
    }
  }
  DataHeader finished = header;
  if (last_header == nullptr || last_header->size() < kFixedHeaderBytes ||
      !DecodeDataHeader(last_header->data(), finished)) {
    return give_up(unexplained);
  }
  // The entry the run's end would have appended: from here the run is whole in the journal.
  JournalEntry end;
  end.before = chain.tail();
  end.after = end.before + 2;
  for (size_t k = 0; k < trees_.size(); ++k) {
    trees_[k]->TakeFreshWrites(static_cast<uint32_t>(k + 1), end.after, end.writes);
  }
  finished.flags &= ~kFlagChanging;
  finished.change_counter = end.after;
  std::vector<uint8_t> raw(kFixedHeaderBytes);
  EncodeDataHeader(finished, raw.data());
  end.writes.push_back({0, 0, std::move(raw)});
  Status status = redo_.Append(end);
  if (status.ok()) status = redo_.Sync();
  if (!status.ok()) return give_up(status.NamingFile(redo_.path()));
  for (const auto& [position, image] : slots) {
    if (status.ok())
      status = data_.file().WriteAt(data_.SlotOffset(position), image.data(), image.size());
  }
  for (auto& tree : trees_) {
    Status written = tree->FinishChange(end.after);
    if (status.ok()) status = written;
  }
  if (!status.ok()) return give_up(status);
  data_.header() = finished;
  return data_.WriteHeader();
}

Result<bool> RecordFile::Impl::FilesHoldChain(const JournalChain& chain) {
  // What the chain leaves in each piece of each file it touches: a later write over an
  // earlier one wins.
  constexpr uint64_t kPiece = 4096;
  struct Piece {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPiece);
    std::vector<bool> written = std::vector<bool>(kPiece);
  };
  std::map<std::pair<uint32_t, uint64_t>, Piece> pieces;
  for (const JournalEntry& entry : chain.entries) {
    for (const JournalWrite& write : entry.writes) {
      if (write.file > trees_.size()) return {Status(), false};
      for (size_t i = 0; i < write.bytes.size(); ++i) {
        const uint64_t at = write.offset + i;
        Piece& piece = pieces[{write.file, at / kPiece}];
        piece.bytes[at % kPiece] = write.bytes[i];
        piece.written[at % kPiece] = true;
      }
    }
  }
  std::vector<uint8_t> found(kPiece);
  for (const auto& [where, piece] : pieces) {
    const OsFile& file = where.first == 0 ? data_.file() : trees_[where.first - 1]->file();
    std::fill(found.begin(), found.end(), 0);
    size_t got = 0;
    Status status = file.ReadAt(where.second * kPiece, found.data(), kPiece, &got);
    if (!status.ok()) return {status, false};
    for (size_t i = 0; i < kPiece; ++i) {
      if (piece.written[i] && (i >= got || found[i] != piece.bytes[i])) return {Status(), false};
    }
  }
  return {Status(), true};
}

Status RecordFile::Impl::Checkpoint() {
  Status status = data_.Sync();
  for (auto& tree : trees_) {
    if (status.ok() && tree->is_open()) status = tree->Sync();
  }
  if (status.ok() && redo_.is_open()) {
    status = redo_.Reset(data_.header().change_counter).NamingFile(redo_.path());
  }
  return status;
}

Status RecordFile::Impl::SetJournalAside() {
  Status status = redo_.Open(owner_.path_, data_.header().file_id, /*make=*/false);
  if (status.code() == kFileNotFound) return Status();
  if (status.ok()) status = data_.Sync();
  for (auto& tree : trees_) {
    if (status.ok() && tree->is_open()) status = tree->Sync();
  }
  if (status.ok()) status = redo_.Reset(UINT64_MAX);
  return status.NamingFile(redo_.path());
}

Status RecordFile::Impl::GiveBackSpace() {
  const DataHeader& header = data_.header();
  Result<uint64_t> size = data_.file().Size();
  if (!size.ok()) return size.status;
  const uint64_t end = data_.SlotOffset(header.slot_count + 1);
  data_.DropSlotCache();
  return size.value > end ? data_.file().Truncate(end) : Status();
}

void RecordFile::Impl::CheckpointAtClose() {
  const OsFile& file = data_.file();
  const bool exclusive = owner_.access_ == Access::kExclusive;
  if (!exclusive) {
    Result<bool> taken = file.Lock(kChangeLock, LockKind::kExclusive, 0);
    if (!taken.ok() || !taken.value) return;
  }
  // A mark left by a failure is for the next station to finish, with the journal as it is.
  if (data_.ReadHeader(/*check_size=*/false).ok() && !(data_.header().flags & kFlagChanging)) {
    Result<bool> current = redo_.TailIsCurrent(data_.header().change_counter);
    if (current.ok() && current.value) (void)Checkpoint();
  }
  if (!exclusive) file.Unlock(kChangeLock);
}

Status RecordFile::Impl::RecoverFromJournal(bool at_open) {
  Status status = data_.ReadHeader(/*check_size=*/false);
  if (!status.ok()) return status;
  DataHeader& header = data_.header();
  const bool marked = header.flags & kFlagChanging;
  const Status unexplained =
      Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("a change was left unfinished");
  status = redo_.Open(owner_.path_, header.file_id, /*make=*/false);
  if (status.code() == kFileNotFound) return marked ? unexplained : Status();
  // A journal that cannot be opened (a planted link) refuses each change; an open goes on.
  if (!status.ok()) return at_open && !marked ? Status() : status;
  Result<JournalChain> read = redo_.Read(/*with_writes=*/true);
  if (!read.ok()) return read.status.NamingFile(redo_.path());
  const JournalChain& chain = read.value;
  if (!JournalContinues(chain, header)) {
    if (marked) return unexplained;
    // Nothing in it belongs to the files as they are: it starts over from them.
    return Checkpoint();
  }
  bool missing = marked || chain.tail() > header.change_counter;
  if (!missing && at_open && !chain.entries.empty()) {
    Result<bool> held = FilesHoldChain(chain);
    if (!held.ok()) return held.status;
    missing = !held.value;
  }
  if (!chain.entries.empty() && missing) {
    // Entries the files may lack: each write made again, in order, then all synced.
    status = ReplayChain(chain, /*data_only=*/false);
    if (status.ok()) status = Checkpoint();
    if (status.ok()) seen_counter_ = 0;  // every cached page may be stale
    return status;
  }
  if (marked) {
    // The change's entry never reached the journal, so nothing of it reached the files.
    // Space it made past the end is given back: no slot there was counted.
    status = GiveBackSpace();
    header.flags &= ~kFlagChanging;
    header.change_counter = chain.tail();
    if (status.ok()) status = data_.WriteHeader();
    if (status.ok()) seen_counter_ = 0;
  }
  return status;
}

}  // namespace store
