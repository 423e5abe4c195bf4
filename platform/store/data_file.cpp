#include "platform/store/data_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"
#include "platform/store/error_code.h"
#include "platform/store/redo_journal.h"

namespace store {
namespace {

constexpr char kMagic[8] = {'R', 'E', 'C', 'D', 'A', 'T', 'A', '1'};
constexpr char kJournalMagic[8] = {'R', 'E', 'C', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kJournalHead = 36;
// The smallest piece the disk writes whole: a power cut can tear a write at any sector.
constexpr uint64_t kSector = 512;

// The checksum of a journal entry: its file id, change counter, position and slot length, and
// the slot.
uint32_t JournalCrc(const uint8_t* entry, size_t slot_length) {
  return Crc32(std::string_view(reinterpret_cast<const char*>(entry + 8), 24)) ^
         Crc32(std::string_view(reinterpret_cast<const char*>(entry + kJournalHead), slot_length));
}

}  // namespace

std::string JournalPath(const std::string& data_path) { return BasePath(data_path) + ".JNL"; }

std::string BasePath(const std::string& data_path) {
  if (data_path.size() < 4) return data_path;
  std::string tail = data_path.substr(data_path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".DAT" ? data_path.substr(0, data_path.size() - 4) : data_path;
}

void MakeUsedSlot(uint8_t* slot, uint32_t generation, const std::vector<uint8_t>& record) {
  slot[0] = kSlotUsed;
  bytes::PutLe32(slot + kSlotGenerationOffset, generation);
  std::copy(record.begin(), record.end(), slot + kSlotRecordOffset);
}

void MakeFreeSlot(uint8_t* slot, size_t slot_length, uint32_t generation, uint32_t next_free) {
  std::fill(slot, slot + slot_length, 0);
  slot[0] = kSlotFree;
  bytes::PutLe32(slot + kSlotGenerationOffset, generation);
  bytes::PutLe32(slot + kSlotRecordOffset, next_free);
}

void EncodeDataHeader(const DataHeader& h, uint8_t* out) {
  std::memcpy(out, kMagic, 8);
  bytes::PutLe32(out + 8, kFormatVersion);
  bytes::PutLe32(out + 12, h.header_length);
  bytes::PutLe32(out + 16, h.record_length);
  bytes::PutLe32(out + 20, h.slot_length);
  bytes::PutLe64(out + 24, h.change_counter);
  bytes::PutLe32(out + 32, h.flags);
  bytes::PutLe32(out + 36, h.record_count);
  bytes::PutLe32(out + 40, h.slot_count);
  bytes::PutLe32(out + 44, h.free_head);
  bytes::PutLe64(out + 48, h.file_id);
  bytes::PutLe32(out + 56, h.decl_length);
  bytes::PutLe32(out + 60, h.decl_crc);
}

bool DecodeDataHeader(const uint8_t* in, DataHeader& h) {
  if (std::memcmp(in, kMagic, 8) != 0 || bytes::GetLe32(in + 8) != kFormatVersion) return false;
  h.header_length = bytes::GetLe32(in + 12);
  h.record_length = bytes::GetLe32(in + 16);
  h.slot_length = bytes::GetLe32(in + 20);
  h.change_counter = bytes::GetLe64(in + 24);
  h.flags = bytes::GetLe32(in + 32);
  h.record_count = bytes::GetLe32(in + 36);
  h.slot_count = bytes::GetLe32(in + 40);
  h.free_head = bytes::GetLe32(in + 44);
  h.file_id = bytes::GetLe64(in + 48);
  h.decl_length = bytes::GetLe32(in + 56);
  h.decl_crc = bytes::GetLe32(in + 60);
  return h.record_length >= 4 && h.slot_length == h.record_length + kSlotRecordOffset &&
         h.header_length >= kFixedHeaderBytes + h.decl_length && h.header_length % 512 == 0 &&
         h.header_length <= (1u << 24) && h.record_count <= h.slot_count &&
         h.free_head <= h.slot_count;
}

Status DataFile::ReadHeader(bool check_size) {
  uint8_t raw[kFixedHeaderBytes];
  size_t got = 0;
  Status status = file_.ReadAt(0, raw, sizeof raw, &got);
  if (!status.ok()) return status;
  if (got < sizeof raw || !DecodeDataHeader(raw, header_)) {
    Status invalid(platform::error::kInvalidDataFile, file_.path());
    if (got == sizeof raw && std::memcmp(raw, kMagic, 8) == 0 &&
        bytes::GetLe32(raw + 8) == kFirstFormatVersion) {
      return invalid.WithDetail("format version 1; run recfile upgrade on it");
    }
    return invalid.WithDetail("bad header");
  }
  if (!check_size) return Status();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status;
  uint64_t needed = header_.header_length + uint64_t{header_.slot_count} * header_.slot_length;
  if (size.value < needed) {
    return Status(platform::error::kInvalidDataFile, file_.path()).WithDetail("file is truncated");
  }
  return Status();
}

Result<std::string> DataFile::ReadDeclText() const {
  std::string text(header_.decl_length, '\0');
  Status status = file_.ReadAt(kFixedHeaderBytes, text.data(), text.size());
  if (!status.ok()) return {status, ""};
  if (Crc32(text) != header_.decl_crc) {
    return {Status(platform::error::kInvalidDataFile, file_.path()).WithDetail("bad declaration"),
            ""};
  }
  return {Status(), std::move(text)};
}

Status DataFile::WriteHeader() const {
  uint8_t raw[kFixedHeaderBytes];
  EncodeDataHeader(header_, raw);
  return file_.WriteAt(0, raw, sizeof raw);
}

Result<const uint8_t*> DataFile::SlotBytes(uint32_t position) const {
  if (!held_slots_.empty()) {
    if (auto held = held_slots_.find(position); held != held_slots_.end()) {
      return {Status(), held->second.data()};
    }
  }
  slot_cache_.Prepare(header_.slot_length, header_.slot_count);
  if (const uint8_t* kept = slot_cache_.Find(position)) return {Status(), kept};
  uint8_t* place = slot_cache_.PlaceFor(position);
  if (!place) {
    spare_slot_.resize(header_.slot_length);
    place = spare_slot_.data();
  }
  Status status = file_.ReadAt(SlotOffset(position), place, header_.slot_length);
  if (!status.ok()) return {status, nullptr};
  slot_cache_.Keep(position);
  return {Status(), place};
}

Status DataFile::ReadSlot(uint32_t position, uint8_t* slot) const {
  Result<const uint8_t*> bytes = SlotBytes(position);
  if (bytes.ok()) std::memcpy(slot, bytes.value, header_.slot_length);
  return bytes.status;
}

Status DataFile::WriteSlot(uint32_t position, const uint8_t* slot) const {
  // Forget the slot first: after a failed write the file may hold either version.
  slot_cache_.Forget(position);
  if (holding_) {
    held_slots_[position].assign(slot, slot + header_.slot_length);
    fresh_slots_.insert(position);
    return Status();
  }
  Status status = file_.WriteAt(SlotOffset(position), slot, header_.slot_length);
  if (!status.ok()) return status;
  slot_cache_.Prepare(header_.slot_length, std::max(header_.slot_count, position));
  if (uint8_t* place = slot_cache_.PlaceFor(position)) {
    std::memcpy(place, slot, header_.slot_length);
    slot_cache_.Keep(position);
  }
  return status;
}

void DataFile::RestoreHeldSlot(uint32_t position, const std::vector<uint8_t>& image) const {
  slot_cache_.Forget(position);
  if (image.empty()) {
    held_slots_.erase(position);
  } else {
    held_slots_[position] = image;
  }
  fresh_slots_.insert(position);
}

void DataFile::TakeFreshSlots(std::vector<JournalWrite>& out) const {
  for (uint32_t position : fresh_slots_) {
    auto held = held_slots_.find(position);
    if (held == held_slots_.end()) continue;  // put back to what the file holds
    out.push_back({0, SlotOffset(position), held->second});
  }
  fresh_slots_.clear();
}

Status DataFile::WriteHeldSlots() const {
  holding_ = false;
  fresh_slots_.clear();
  Status status;
  // Even after a failed write the others go on: the journal holds them all.
  for (const auto& [position, slot] : held_slots_) {
    slot_cache_.Forget(position);
    Status written = file_.WriteAt(SlotOffset(position), slot.data(), slot.size());
    if (status.ok()) status = written;
    // Written: the cache may keep it, so that reading it again costs no read.
    if (!written.ok()) continue;
    slot_cache_.Prepare(header_.slot_length, std::max(header_.slot_count, position));
    if (uint8_t* place = slot_cache_.PlaceFor(position)) {
      std::memcpy(place, slot.data(), header_.slot_length);
      slot_cache_.Keep(position);
    }
  }
  held_slots_.clear();
  return status;
}

Result<DataFile::JournalSlots> DataFile::ReadJournal() const {
  Result<JournalSlots> result;
  OsFile journal;
  Status status = journal.OpenReadOnly(JournalPath(file_.path()));
  if (status.code() == platform::error::kFileNotFound) return result;
  if (!status.ok()) return {status, {}};
  // Only the change left unfinished can have cut its slots: an entry of an earlier change (or
  // of a file restored from a backup) was followed by the whole slot. An entry cut short, or
  // of another data file, was never followed by its slot write at all. The entries of a run
  // follow one another; the first that does not check out ends them.
  if (!(header_.flags & kFlagChanging)) return result;
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return {size.status, {}};
  uint64_t end = size.value;  // where the file ends once the entries taken so far are written
  std::vector<uint8_t> entry(kJournalHead + header_.slot_length);
  for (uint64_t at = 0;; at += entry.size()) {
    size_t got = 0;
    status = journal.ReadAt(at, entry.data(), entry.size(), &got);
    if (!status.ok()) return {status, {}};
    if (got < entry.size() || std::memcmp(entry.data(), kJournalMagic, 8) != 0 ||
        bytes::GetLe64(entry.data() + 8) != header_.file_id ||
        bytes::GetLe64(entry.data() + 16) != header_.change_counter ||
        bytes::GetLe32(entry.data() + 28) != header_.slot_length ||
        bytes::GetLe32(entry.data() + 32) != JournalCrc(entry.data(), header_.slot_length)) {
      break;
    }
    // A right CRC says the entry was written whole, not that what it names is a slot of this
    // file: its place and its image are checked before it may be used.
    const uint32_t position = bytes::GetLe32(entry.data() + 24);
    const uint8_t* image = entry.data() + kJournalHead;
    const uint32_t link = FreeSlotLink(image);
    const std::string slot_name = "slot " + std::to_string(position);
    if (position == 0 || SlotOffset(position) > end) {
      // Its slot lies within the file, or is the one being added at its end; one that does not
      // ends the entries, as any entry that does not check out.
      result.value.ignored.push_back("names " + slot_name + ", outside the file");
      break;
    } else if (image[0] != kSlotUsed && image[0] != kSlotFree) {
      result.value.ignored.push_back("its image of " + slot_name + " is not a slot");
    } else if (image[0] == kSlotFree && link != 0 &&
               (link == position || SlotOffset(link) >= end)) {
      result.value.ignored.push_back("its free " + slot_name + " links outside the file");
    } else {
      result.value.slots.push_back(
          {position, std::vector<uint8_t>(image, image + header_.slot_length)});
      end = std::max(end, SlotOffset(position) + header_.slot_length);
    }
  }
  return result;
}

Status DataFile::ReplayJournal() const {
  Result<JournalSlots> journal = ReadJournal();
  if (!journal.ok() || journal.value.slots.empty()) return journal.status;
  for (const JournalSlot& entry : journal.value.slots) {
    slot_cache_.Forget(entry.position);
    Status status = file_.WriteAt(SlotOffset(entry.position), entry.slot.data(), entry.slot.size());
    if (!status.ok()) return status;
  }
  return file_.Sync();
}

uint64_t DataFile::NewFileId() {
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device() ^ static_cast<uint64_t>(::time(nullptr));
}

Result<bool> DataFile::CreateEmpty(const std::string& path, const std::string& decl_text,
                                   uint32_t record_length, uint64_t file_id, OsFile& created,
                                   const std::string& like) {
  DataHeader h;
  h.header_length = static_cast<uint32_t>((kFixedHeaderBytes + decl_text.size() + 511) / 512 * 512);
  h.record_length = record_length;
  h.slot_length = record_length + kSlotRecordOffset;
  h.file_id = file_id;
  h.decl_length = static_cast<uint32_t>(decl_text.size());
  h.decl_crc = Crc32(decl_text);
  std::vector<uint8_t> raw(h.header_length, 0);
  EncodeDataHeader(h, raw.data());
  std::memcpy(raw.data() + kFixedHeaderBytes, decl_text.data(), decl_text.size());
  OsFile file;
  std::string aside;
  Status status = CreateAside(path, file, &aside);
  if (!status.ok()) return {status, false};
  // A new file with no data file beside it keeps the modes it was made with.
  if (!like.empty()) status = file.MatchOwnerAndMode(like);
  if (status.ok()) status = file.WriteAt(0, raw.data(), raw.size());
  if (status.ok()) status = file.Sync();  // whole before it has its name
  // Nobody else knows the file yet, so the lock is free; it comes along when the file is linked.
  if (status.ok()) {
    Result<bool> locked = file.Lock(kChangeLock, LockKind::kExclusive, 0);
    status = locked.status;
    if (status.ok() && !locked.value) {
      status = Status(platform::error::kFileIsAlreadyLocked, aside);
    }
  }
  if (!status.ok()) {
    file.Close();
    Files().Unlink(aside);
    return {status.NamingFile(path), false};
  }
  int rc = Files().Link(aside, path);
  int os_error = errno;
  Files().Unlink(aside);
  if (rc == 0) {
    created = std::move(file);
    return {SyncFolderOf(path), true};
  }
  file.Close();
  if (os_error == EEXIST) return {Status(), false};
  return {Status(CodeForOpenError(os_error, path), path, os_error), false};
}

}  // namespace store
