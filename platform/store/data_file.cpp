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

namespace store {
namespace {

constexpr char kMagic[8] = {'R', 'E', 'C', 'D', 'A', 'T', 'A', '1'};
constexpr char kJournalMagic[8] = {'R', 'E', 'C', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kJournalHead = 36;
// The smallest page the system writes in one piece.
constexpr uint64_t kWritePage = 4096;

std::string JournalPath(const std::string& data_path) { return BasePath(data_path) + ".JNL"; }

// The checksum of a journal entry: its file id, change counter, position and slot length, and
// the slot.
uint32_t JournalCrc(const uint8_t* entry, size_t slot_length) {
  return Crc32(std::string_view(reinterpret_cast<const char*>(entry + 8), 24)) ^
         Crc32(std::string_view(reinterpret_cast<const char*>(entry + kJournalHead), slot_length));
}

}  // namespace

std::string BasePath(const std::string& data_path) {
  if (data_path.size() < 4) return data_path;
  std::string tail = data_path.substr(data_path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".DAT" ? data_path.substr(0, data_path.size() - 4) : data_path;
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
  return h.record_length > 0 && h.slot_length == h.record_length + 1 &&
         h.header_length >= kFixedHeaderBytes + h.decl_length && h.header_length % 512 == 0 &&
         h.header_length <= (1u << 24) && h.record_count <= h.slot_count &&
         h.free_head <= h.slot_count;
}

Status DataFile::ReadHeader() {
  uint8_t raw[kFixedHeaderBytes];
  size_t got = 0;
  Status status = file_.ReadAt(0, raw, sizeof raw, &got);
  if (!status.ok()) return status;
  if (got < sizeof raw || !DecodeDataHeader(raw, header_)) {
    return Status(platform::error::kInvalidDataFile, file_.path()).WithDetail("bad header");
  }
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
  const uint64_t offset = SlotOffset(position);
  Status status;
  if (offset / kWritePage != (offset + header_.slot_length - 1) / kWritePage) {
    if (!journal_.is_open()) status = journal_.Open(JournalPath(file_.path()), /*create=*/true);
    std::vector<uint8_t> entry(kJournalHead + header_.slot_length);
    std::memcpy(entry.data(), kJournalMagic, 8);
    bytes::PutLe64(entry.data() + 8, header_.file_id);
    bytes::PutLe64(entry.data() + 16, header_.change_counter);
    bytes::PutLe32(entry.data() + 24, position);
    bytes::PutLe32(entry.data() + 28, header_.slot_length);
    std::memcpy(entry.data() + kJournalHead, slot, header_.slot_length);
    bytes::PutLe32(entry.data() + 32, JournalCrc(entry.data(), header_.slot_length));
    if (status.ok()) status = journal_.WriteAt(0, entry.data(), entry.size());
    if (!status.ok()) return status;
  }
  status = file_.WriteAt(offset, slot, header_.slot_length);
  if (!status.ok()) return status;
  slot_cache_.Prepare(header_.slot_length, std::max(header_.slot_count, position));
  if (uint8_t* place = slot_cache_.PlaceFor(position)) {
    std::memcpy(place, slot, header_.slot_length);
    slot_cache_.Keep(position);
  }
  return status;
}

Result<DataFile::JournalSlot> DataFile::ReadJournal() const {
  Result<JournalSlot> result;
  JournalSlot& journal_slot = result.value;
  OsFile journal;
  Status status = journal.OpenReadOnly(JournalPath(file_.path()));
  if (status.code() == platform::error::kFileNotFound) return result;
  if (!status.ok()) return {status, {}};
  std::vector<uint8_t> entry(kJournalHead + header_.slot_length);
  size_t got = 0;
  status = journal.ReadAt(0, entry.data(), entry.size(), &got);
  if (!status.ok()) return {status, {}};
  // Only the change left unfinished can have cut its slot: an entry of an earlier change (or of
  // a file restored from a backup) was followed by the whole slot. An entry cut short, or of
  // another data file, was never followed by its slot write at all.
  if (got < entry.size() || std::memcmp(entry.data(), kJournalMagic, 8) != 0 ||
      bytes::GetLe64(entry.data() + 8) != header_.file_id ||
      bytes::GetLe64(entry.data() + 16) != header_.change_counter ||
      !(header_.flags & kFlagChanging) ||
      bytes::GetLe32(entry.data() + 28) != header_.slot_length ||
      bytes::GetLe32(entry.data() + 32) != JournalCrc(entry.data(), header_.slot_length)) {
    return result;
  }
  // A right CRC says the entry was written whole, not that what it names is a slot of this file.
  const uint32_t position = bytes::GetLe32(entry.data() + 24);
  const uint8_t status_byte = entry[kJournalHead];
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return {size.status, {}};
  // (A change batch keeps the header's counts of the start of its run, so the file's size is
  // what says which slots exist.)
  const uint32_t link = bytes::GetLe32(entry.data() + kJournalHead + 1);
  if (position == 0 || SlotOffset(position) > size.value) {
    journal_slot.why = "names slot " + std::to_string(position) + ", outside the file";
  } else if (status_byte != kSlotUsed && status_byte != kSlotFree) {
    journal_slot.why = "its image of slot " + std::to_string(position) + " is not a slot";
  } else if (status_byte == kSlotFree && link != 0 &&
             (link == position || SlotOffset(link) >= size.value)) {
    journal_slot.why = "its free slot " + std::to_string(position) + " links outside the file";
  } else {
    journal_slot.found = true;
    journal_slot.position = position;
    journal_slot.slot.assign(entry.begin() + kJournalHead, entry.end());
  }
  return result;
}

Status DataFile::ReplayJournal() const {
  Result<JournalSlot> journal = ReadJournal();
  if (!journal.ok() || !journal.value.found) return journal.status;
  const uint32_t position = journal.value.position;
  slot_cache_.Forget(position);
  return file_.WriteAt(SlotOffset(position), journal.value.slot.data(), header_.slot_length);
}

uint64_t DataFile::NewFileId() {
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device() ^ static_cast<uint64_t>(::time(nullptr));
}

Result<bool> DataFile::CreateEmpty(const std::string& path, const std::string& decl_text,
                                   uint32_t record_length, uint64_t file_id, OsFile& created) {
  DataHeader h;
  h.header_length = static_cast<uint32_t>((kFixedHeaderBytes + decl_text.size() + 511) / 512 * 512);
  h.record_length = record_length;
  h.slot_length = record_length + 1;
  h.file_id = file_id;
  h.decl_length = static_cast<uint32_t>(decl_text.size());
  h.decl_crc = Crc32(decl_text);
  std::vector<uint8_t> raw(h.header_length, 0);
  EncodeDataHeader(h, raw.data());
  std::memcpy(raw.data() + kFixedHeaderBytes, decl_text.data(), decl_text.size());
  const std::string aside = path + ".new." + std::to_string(::getpid());
  OsFile file;
  Status status = file.Open(aside, /*create=*/true, /*exclusive_create=*/true);
  if (!status.ok()) return {status, false};
  status = file.WriteAt(0, raw.data(), raw.size());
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
    ::unlink(aside.c_str());
    return {status, false};
  }
  int rc = ::link(aside.c_str(), path.c_str());
  int os_error = errno;
  ::unlink(aside.c_str());
  if (rc == 0) {
    created = std::move(file);
    return {Status(), true};
  }
  file.Close();
  if (os_error == EEXIST) return {Status(), false};
  return {Status(CodeForOpenError(os_error, path), path, os_error), false};
}

}  // namespace store
