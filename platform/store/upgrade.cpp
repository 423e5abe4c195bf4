/*
 * Rewrites a data file of the first format in the current one, whose slots have a longer prefix
 * before the record. The old file is only read: the header is checked, then header and slots are
 * copied in runs to a file written aside, which is synced and renamed over the path. Every slot
 * keeps its position. Until that rename a failure removes the file aside and leaves the old one
 * under its name.
 */
#include "platform/store/upgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/store/byte_order.h"
#include "platform/store/data_file.h"
#include "platform/store/error_code.h"
#include "platform/store/file_system.h"
#include "platform/store/os_file.h"

namespace store {
namespace {

constexpr char kMagic[8] = {'R', 'E', 'C', 'D', 'A', 'T', 'A', '1'};
constexpr uint32_t kFirstSlotPrefix = 1;  // format 1: the status byte only
constexpr uint32_t kSlotsPerRead = 8192;

Status Invalid(const std::string& path, const std::string& why) {
  return Status(platform::error::kInvalidDataFile, path).WithDetail(why);
}

}  // namespace

Result<UpgradeReport> UpgradeDataFile(const std::string& path) {
  Result<UpgradeReport> result;
  OsFile old;
  result.status = old.Open(path);
  if (!result.ok()) return result;
  Result<bool> alone = old.Lock(kOpenLock, LockKind::kExclusive, 0);
  if (!alone.ok()) return {alone.status, {}};
  if (!alone.value) {
    return {Status(platform::error::kSharingViolation, path)
                .WithDetail("another station has the file open"),
            {}};
  }
  uint8_t raw[kFixedHeaderBytes];
  size_t got = 0;
  result.status = old.ReadAt(0, raw, sizeof raw, &got);
  if (!result.ok()) return result;
  if (got < sizeof raw || std::memcmp(raw, kMagic, 8) != 0) return {Invalid(path, "bad header"), {}};
  const uint32_t version = bytes::GetLe32(raw + 8);
  // A file already in the current format is a success with the default report, so running the
  // upgrade twice is harmless.
  if (version == kFormatVersion) return result;
  if (version != kFirstFormatVersion) {
    return {Invalid(path, "format version " + std::to_string(version) + " is not known"), {}};
  }
  const uint32_t header_length = bytes::GetLe32(raw + 12);
  const uint32_t record_length = bytes::GetLe32(raw + 16);
  const uint32_t old_slot = bytes::GetLe32(raw + 20);
  const uint32_t flags = bytes::GetLe32(raw + 32);
  const uint32_t slot_count = bytes::GetLe32(raw + 40);
  // At least 4 record bytes are needed because a free slot's link is read from there below. The
  // upper bound on header_length also limits the buffer allocated for it.
  if (record_length < 4 || old_slot != record_length + kFirstSlotPrefix ||
      header_length < kFixedHeaderBytes || header_length % 512 != 0 || header_length > (1u << 24)) {
    return {Invalid(path, "bad header"), {}};
  }
  if (flags & kFlagChanging) {
    return {Invalid(path,
                    "a change was left unfinished in it; open it once with the release that "
                    "wrote it (or restore the last backup), then upgrade"),
            {}};
  }
  const uint32_t new_slot = record_length + kSlotRecordOffset;
  std::vector<uint8_t> header(header_length);
  result.status = old.ReadAt(0, header.data(), header.size());
  if (!result.ok()) return result;
  // Only the version and slot length change; header_length stays, so the first slot starts at the
  // same byte in both files.
  bytes::PutLe32(header.data() + 8, kFormatVersion);
  bytes::PutLe32(header.data() + 20, new_slot);

  const std::string kept_as = path + ".v1";
  if (FileExists(kept_as)) {
    return {Status(platform::error::kAccessDenied, kept_as)
                .WithDetail("it exists already; move it away, then upgrade"),
            {}};
  }
  OsFile fresh;
  std::string aside;
  result.status = CreateAside(path, fresh, &aside);
  if (!result.ok()) return result;
  // For failures before the rename only: afterwards the file aside has become the real one.
  auto fail = [&](Status status) -> Result<UpgradeReport> {
    fresh.Close();
    RemoveFile(aside);
    return {status.NamingFile(path), {}};
  };
  if (Status owned = fresh.MatchOwnerAndMode(path); !owned.ok()) return fail(owned);
  if (Status written = fresh.WriteAt(0, header.data(), header.size()); !written.ok()) {
    return fail(written);
  }
  uint32_t records = 0;
  std::vector<uint8_t> from, to;
  // With 10000 slots the runs are 1 to 8192 and 8193 to 10000 (n = 1808). The 64-bit counter
  // cannot wrap when slot_count is near the 32-bit limit.
  for (uint64_t first = 1; first <= slot_count; first += kSlotsPerRead) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(kSlotsPerRead, slot_count - first + 1));
    from.resize(size_t{n} * old_slot);
    to.assign(size_t{n} * new_slot, 0);
    Status read = old.ReadAt(header_length + (first - 1) * old_slot, from.data(), from.size());
    if (!read.ok()) return fail(read);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* in = from.data() + size_t{i} * old_slot;
      uint8_t* out = to.data() + size_t{i} * new_slot;
      if (in[0] == kSlotUsed) {
        MakeUsedSlot(out, 1, std::vector<uint8_t>(in + kFirstSlotPrefix, in + old_slot));
        ++records;
      } else if (in[0] == kSlotFree) {
        // The link is copied as it is, since slots are not renumbered.
        MakeFreeSlot(out, new_slot, 1, bytes::GetLe32(in + kFirstSlotPrefix));
      } else {
        return fail(Invalid(path, "slot " + std::to_string(first + i) +
                                      " is damaged; run recfile salvage on it first"));
      }
    }
    Status written = fresh.WriteAt(header_length + (first - 1) * new_slot, to.data(), to.size());
    if (!written.ok()) return fail(written);
  }
  // The contents must reach the disk before the name points to them.
  if (Status synced = fresh.Sync(); !synced.ok()) return fail(synced);
  fresh.Close();
  // The old file keeps a name of its own before the new one takes its place.
  if (Files().Link(path, kept_as) != 0) {
    // Saved first, as later calls may overwrite errno.
    const int os_error = errno;
    return fail(Status(CodeForOpenError(os_error, kept_as), kept_as, os_error));
  }
  if (Status renamed = RenameFile(aside, path); !renamed.ok()) {
    // Otherwise the leftover name would make the next attempt stop at the FileExists check.
    RemoveFile(kept_as);
    return fail(renamed);
  }
  // The new file is already in place here, so an error is returned without undoing anything and
  // the old file stays under kept_as.
  if (Status synced = SyncFolderOf(path); !synced.ok()) return {synced, {}};
  result.value = {true, records, kept_as};
  return result;
}

}  // namespace store
