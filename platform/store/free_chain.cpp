// The data file's chain of free slots: the check an add makes of the slot it takes, and the
// whole walk for whoever verifies the data. A damaged link must never make an add take a slot
// that holds a record.
#include <vector>

#include "platform/store/record_file_impl.h"

namespace store {

using namespace platform::error;

bool RecordFile::Impl::FreeHeadSound() {
  const DataHeader& header = data_.header();
  const uint32_t head = header.free_head;
  if (head == 0) return true;
  if (head > header.slot_count) return false;
  Result<const uint8_t*> slot = data_.SlotBytes(head);
  if (!slot.ok() || slot.value[0] != kSlotFree) return false;
  const uint32_t next = FreeSlotLink(slot.value);
  if (next == 0) return true;
  if (next == head || next > header.slot_count) return false;
  // The next add takes that one: it must be free too, or the chain runs into a record.
  Result<const uint8_t*> after = data_.SlotBytes(next);
  return after.ok() && after.value[0] == kSlotFree;
}

Status RecordFile::Impl::CheckFreeChain() {
  const DataHeader& header = data_.header();
  auto damaged = [&](const std::string& why) {
    return Status(kKeyFileMustBeRebuilt, owner_.path_).WithDetail("free chain: " + why);
  };
  const uint32_t expected =
      header.slot_count >= header.record_count ? header.slot_count - header.record_count : 0;
  std::vector<bool> seen(size_t{header.slot_count} + 1, false);
  uint32_t count = 0;
  std::string from = "the header";
  for (uint32_t at = header.free_head; at != 0;) {
    const std::string here = "slot " + std::to_string(at);
    if (at > header.slot_count) {
      return damaged(from + " links to " + here + ", beyond the file's " +
                     std::to_string(header.slot_count) + " slots");
    }
    if (seen[at]) return damaged(from + " links back to " + here + ": the chain loops");
    seen[at] = true;
    Result<const uint8_t*> slot = data_.SlotBytes(at);
    if (!slot.ok()) return slot.status;
    if (slot.value[0] != kSlotFree) {
      return damaged(from + " links to " + here + ", which is not free");
    }
    ++count;
    from = here;
    at = FreeSlotLink(slot.value);
  }
  if (count != expected) {
    return damaged(std::to_string(count) + " free slots on the chain, the header's counts give " +
                   std::to_string(expected));
  }
  return Status();
}

}  // namespace store
