#include "platform/store/redo_journal.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"
#include "platform/store/data_file.h"
#include "platform/store/error_code.h"
#include "platform/store/file_system.h"

namespace store {
namespace {

constexpr char kMagic[8] = {'R', 'E', 'C', 'J', 'R', 'N', 'L', '2'};
constexpr char kOldMagic[8] = {'R', 'E', 'C', 'J', 'R', 'N', 'L', '1'};
constexpr uint64_t kHeaderBytes = 512;
constexpr size_t kEntryHead = 44;
// Entries start on a sector, so that a torn write spoils only the entry it belongs to.
constexpr uint64_t kSector = 512;
// A checkpoint costs a sync of every file; this many bytes or entries that write key pages make
// it rare. A change batch's own entries (a slot each, 512 bytes) count by their bytes only, so
// that a cascade over tens of thousands of records syncs each data page once or twice, not at
// every other run.
constexpr uint64_t kFullBytes = uint64_t{16} << 20;
constexpr uint32_t kFullEntries = 2048;
// The journal is made this long, in written zeros, and grows in steps of written zeros: an entry
// then only overwrites bytes the file holds, and its sync has no size or block map to commit.
constexpr uint64_t kMadeBytes = uint64_t{256} << 10;
constexpr uint64_t kGrowthStep = uint64_t{512} << 10;

uint64_t RoundUp(uint64_t n) { return (n + kSector - 1) / kSector * kSector; }

// Writes zeros from from to to, so that later entries overwrite bytes the file holds. The zeros
// only save syncs: where there is no room for them (a nearly full disk), the file is cut back and
// the entries make it longer as they need.
Status FillWithZeros(const OsFile& file, uint64_t from, uint64_t to) {
  const std::vector<uint8_t> zeros(to - from);
  Status status = file.WriteAt(from, zeros.data(), zeros.size());
  if (status.ok()) return status;
  const int error = status.os_error();
  if (error != ENOSPC && error != EDQUOT && error != EFBIG) return status;
  return file.Truncate(from);
}

bool WritesKeyPages(const JournalEntry& entry) {
  for (const JournalWrite& write : entry.writes) {
    if (write.file != 0) return true;
  }
  return false;
}

uint32_t EntryCrc(const uint8_t* entry, size_t length) {
  const std::string_view head(reinterpret_cast<const char*>(entry), 40);
  const std::string_view rest(reinterpret_cast<const char*>(entry + kEntryHead),
                              length - kEntryHead);
  return Crc32(head) ^ Crc32(rest);
}

}  // namespace

Status RedoJournal::Open(const std::string& data_path, uint64_t file_id, bool make) {
  if (file_.is_open() && file_id_ == file_id) return Status();
  file_.Close();
  known_ = false;
  zeroed_ = 0;
  data_path_ = data_path;
  path_ = JournalPath(data_path);
  file_id_ = file_id;
  Status status = file_.Open(path_);
  if (status.code() == platform::error::kFileNotFound && make) {
    status = Make();
    if (status.ok()) status = file_.Open(path_);
  }
  if (status.ok()) status = file_.RefuseSecondName();
  if (!status.ok()) file_.Close();
  return status;
}

// Changes run one at a time under the change lock, so no other station makes the journal
// meanwhile; it is still linked into place, never over a name that appeared.
Status RedoJournal::Make() {
  OsFile made;
  std::string aside;
  Status status = CreateAside(path_, made, &aside);
  if (!status.ok()) return status.NamingFile(path_);
  status = made.MatchOwnerAndMode(data_path_);
  if (status.ok()) status = FillWithZeros(made, 0, kMadeBytes);
  if (status.ok()) status = made.Sync();
  made.Close();
  if (status.ok() && Files().Link(aside, path_) != 0 && errno != EEXIST) {
    status = Status(CodeForOpenError(errno, path_), path_, errno);
  }
  Files().Unlink(aside);
  // A journal just made must keep its name through a power cut.
  if (status.ok()) status = SyncFolderOf(path_);
  return status.NamingFile(path_);
}

Status RedoJournal::WriteHeader(uint64_t base, uint64_t nonce) {
  uint8_t raw[kHeaderBytes] = {};
  std::memcpy(raw, kMagic, 8);
  bytes::PutLe64(raw + 8, file_id_);
  bytes::PutLe64(raw + 16, base);
  bytes::PutLe64(raw + 24, nonce);
  bytes::PutLe32(raw + 32, Crc32(std::string_view(reinterpret_cast<const char*>(raw), 32)));
  return file_.WriteAt(0, raw, sizeof raw);
}

Result<JournalChain> RedoJournal::Read(bool with_writes) {
  Result<JournalChain> result;
  known_ = false;
  JournalChain& chain = result.value;
  uint8_t head[kHeaderBytes];
  size_t got = 0;
  Status status = file_.ReadAt(0, head, sizeof head, &got);
  if (!status.ok()) return {status, {}};
  if (got >= 8 && std::memcmp(head, kOldMagic, 8) == 0) chain.old_format = true;
  if (got < 36 || std::memcmp(head, kMagic, 8) != 0 || bytes::GetLe64(head + 8) != file_id_ ||
      bytes::GetLe32(head + 32) !=
          Crc32(std::string_view(reinterpret_cast<const char*>(head), 32))) {
    return result;  // not started for this data file: nothing in it counts
  }
  chain.present = true;
  chain.base = bytes::GetLe64(head + 16);
  const uint64_t nonce = bytes::GetLe64(head + 24);
  uint64_t at = kHeaderBytes;
  uint64_t counter = chain.base;
  uint32_t count = 0;
  std::vector<uint8_t> entry;
  for (;;) {
    uint8_t fixed[kEntryHead];
    status = file_.ReadAt(at, fixed, sizeof fixed, &got);
    if (!status.ok()) return {status, {}};
    if (got < sizeof fixed || bytes::GetLe64(fixed) != nonce ||
        bytes::GetLe64(fixed + 8) != file_id_ || bytes::GetLe64(fixed + 16) != counter) {
      break;
    }
    const uint32_t length = bytes::GetLe32(fixed + 32);
    const uint64_t after = bytes::GetLe64(fixed + 24);
    if (length < kEntryHead || length > (uint32_t{1} << 30) || after <= counter) break;
    entry.resize(length);
    status = file_.ReadAt(at, entry.data(), length, &got);
    if (!status.ok()) return {status, {}};
    if (got < length || bytes::GetLe32(entry.data() + 40) != EntryCrc(entry.data(), length)) break;
    JournalEntry parsed;
    parsed.before = counter;
    parsed.after = after;
    const uint32_t writes = bytes::GetLe32(entry.data() + 36);
    size_t p = kEntryHead;
    bool whole = true;
    for (uint32_t i = 0; i < writes; ++i) {
      if (p + kJournalWriteHead > length) {
        whole = false;
        break;
      }
      JournalWrite write;
      write.file = bytes::GetLe32(entry.data() + p);
      write.offset = bytes::GetLe64(entry.data() + p + 4);
      const uint32_t size = bytes::GetLe32(entry.data() + p + 12);
      p += kJournalWriteHead;
      if (size > length - p) {
        whole = false;
        break;
      }
      if (with_writes) write.bytes.assign(entry.data() + p, entry.data() + p + size);
      p += size;
      parsed.writes.push_back(std::move(write));
    }
    if (!whole) break;
    if (WritesKeyPages(parsed)) ++count;
    chain.entries.push_back(std::move(parsed));
    counter = after;
    at += RoundUp(length);
  }
  known_ = true;
  nonce_ = nonce;
  base_ = chain.base;
  tail_offset_ = at;
  tail_counter_ = counter;
  entries_ = count;
  return result;
}

Result<bool> RedoJournal::TailIsCurrent(uint64_t counter) {
  if (!known_ || tail_counter_ != counter) return {Status(), false};
  uint8_t head[36];
  size_t got = 0;
  Status status = file_.ReadAt(0, head, sizeof head, &got);
  if (!status.ok()) return {status, false};
  return {Status(), got == sizeof head && std::memcmp(head, kMagic, 8) == 0 &&
                        bytes::GetLe64(head + 24) == nonce_ && bytes::GetLe64(head + 16) == base_};
}

Status RedoJournal::Append(const JournalEntry& entry) {
  size_t length = kEntryHead;
  for (const JournalWrite& write : entry.writes) length += kJournalWriteHead + write.bytes.size();
  std::vector<uint8_t>& raw = buffer_;  // kept: a batch appends an entry per change
  raw.assign(RoundUp(length), 0);
  bytes::PutLe64(raw.data(), nonce_);
  bytes::PutLe64(raw.data() + 8, file_id_);
  bytes::PutLe64(raw.data() + 16, entry.before);
  bytes::PutLe64(raw.data() + 24, entry.after);
  bytes::PutLe32(raw.data() + 32, static_cast<uint32_t>(length));
  bytes::PutLe32(raw.data() + 36, static_cast<uint32_t>(entry.writes.size()));
  size_t p = kEntryHead;
  for (const JournalWrite& write : entry.writes) {
    bytes::PutLe32(raw.data() + p, write.file);
    bytes::PutLe64(raw.data() + p + 4, write.offset);
    bytes::PutLe32(raw.data() + p + 12, static_cast<uint32_t>(write.bytes.size()));
    std::memcpy(raw.data() + p + kJournalWriteHead, write.bytes.data(), write.bytes.size());
    p += kJournalWriteHead + write.bytes.size();
  }
  bytes::PutLe32(raw.data() + 40, EntryCrc(raw.data(), length));
  last_offset_ = tail_offset_;
  Status status = Reserve(tail_offset_ + raw.size());
  if (status.ok()) status = file_.WriteAt(tail_offset_, raw.data(), raw.size());
  if (!status.ok()) {
    known_ = false;
    return status;
  }
  tail_offset_ += raw.size();
  tail_counter_ = entry.after;
  if (WritesKeyPages(entry)) ++entries_;
  return status;
}

Status RedoJournal::Reserve(uint64_t end) {
  if (end <= zeroed_) return Status();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status;
  zeroed_ = size.value;
  if (end <= zeroed_) return Status();
  const uint64_t to = (end + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  Status status = FillWithZeros(file_, zeroed_, to);
  if (status.ok()) zeroed_ = to;
  return status;
}

Status RedoJournal::SpoilLast() {
  known_ = false;
  uint8_t zeros[kSector] = {};
  Status status = file_.WriteAt(last_offset_, zeros, sizeof zeros);
  if (status.ok()) status = file_.Sync();
  return status;
}

Status RedoJournal::Reset(uint64_t counter) {
  known_ = false;
  std::random_device device;
  const uint64_t nonce = (uint64_t{device()} << 32) ^ device() ^ (counter * 0x9E3779B97F4A7C15ull);
  // Entries of earlier rounds stay behind, but carry another nonce.
  Status status = WriteHeader(counter, nonce);
  if (status.ok()) status = file_.Sync();
  if (!status.ok()) return status;
  known_ = true;
  nonce_ = nonce;
  base_ = counter;
  tail_offset_ = kHeaderBytes;
  tail_counter_ = counter;
  entries_ = 0;
  return status;
}

bool RedoJournal::Full() const {
  return known_ && (tail_offset_ >= kFullBytes || entries_ >= kFullEntries);
}

}  // namespace store
