/*
 * Works out from a node page's type and count how many of its bytes are in use, and sums, seals
 * and checks just those, so stale bytes after the last entry do not count.
 */
#include "platform/store/key_page.h"

#include "platform/store/crc32.h"

namespace store::key_page {

size_t UsedBytes(const uint8_t* page, uint32_t entry_length) {
  const size_t count = bytes::GetLe16(page + 2);
  size_t width = 0;
  switch (page[0]) {
    case kLeaf:
      width = entry_length;
      break;
    case kInner:
      width = entry_length + kChildFixed;
      break;
    case kFree:
      return count == 0 ? kNodeHeader : 0;
    default:
      return 0;
  }
  // Ten 12-byte entries in a leaf use 16 + 120 = 136 bytes; 0 stands for a count too large for the
  // page.
  const size_t used = kNodeHeader + count * width;
  return used <= kPageSize ? used : 0;
}

uint32_t Checksum(const uint8_t* page, uint32_t entry_length) {
  size_t used = UsedBytes(page, entry_length);
  if (used == 0) used = kNodeHeader;
  const uint32_t head = Crc32(page, kChecksumAt);
  return Crc32(page + kNodeHeader, used - kNodeHeader, head);
}

void Seal(uint8_t* page, uint32_t entry_length) {
  bytes::PutLe32(page + kChecksumAt, Checksum(page, entry_length));
}

bool Intact(const uint8_t* page, uint32_t entry_length) {
  return UsedBytes(page, entry_length) != 0 &&
         bytes::GetLe32(page + kChecksumAt) == Checksum(page, entry_length);
}

}  // namespace store::key_page
