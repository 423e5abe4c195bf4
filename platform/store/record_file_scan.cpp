// Scans over every record of a file in position order, for searches that must look at all of
// them at once.
#include <algorithm>

#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

// How much of the data file one read takes: large enough that the system calls do not count,
// small enough to stay in the processor's caches while the records are looked at.
constexpr size_t kScanBlockBytes = size_t{256} << 10;

}  // namespace

Status RecordFile::ScanRecords(
    const std::function<bool(int32_t position, std::span<const uint8_t> record)>& visit) {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  Impl::OpLock lock;
  Status status = impl_->Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  const DataFile& data = impl_->data_;
  const DataHeader header = impl_->data_.header();
  const size_t slot_length = header.slot_length;
  const size_t record_length = decl_.record_length;
  auto visit_slot = [&](uint32_t position, const uint8_t* slot) {
    if (slot[0] != kSlotUsed) return true;  // free, or damaged: no record to look at
    return visit(static_cast<int32_t>(position),
                 std::span<const uint8_t>(slot + kSlotRecordOffset, record_length));
  };
  if (data.holding_slots()) {
    // A change batch's run keeps its newest slots in memory: they are read one by one.
    for (uint32_t position = 1; position <= header.slot_count; ++position) {
      Result<const uint8_t*> slot = data.SlotBytes(position);
      if (!slot.ok()) return slot.status;
      if (!visit_slot(position, slot.value)) break;
    }
    return Status();
  }
  const uint32_t block_slots =
      static_cast<uint32_t>(std::max<size_t>(1, kScanBlockBytes / slot_length));
  std::vector<uint8_t> block(size_t{block_slots} * slot_length);
  for (uint32_t first = 1; first <= header.slot_count; first += block_slots) {
    const uint32_t count = std::min(block_slots, header.slot_count - first + 1);
    status = data.file().ReadAt(data.SlotOffset(first), block.data(), size_t{count} * slot_length);
    if (!status.ok()) return status;
    for (uint32_t i = 0; i < count; ++i) {
      if (!visit_slot(first + i, block.data() + size_t{i} * slot_length)) return Status();
    }
  }
  return Status();
}

std::vector<uint8_t> RecordFile::EncodedEntry(size_t key, std::span<const uint8_t> record,
                                              int32_t position) const {
  if (!impl_ || key >= decl_.keys.size() || record.size() != decl_.record_length) return {};
  std::vector<uint8_t> out(impl_->codecs_[key].entry_length());
  impl_->codecs_[key].EncodeEntry(record, static_cast<uint32_t>(position), out.data());
  return out;
}

}  // namespace store
