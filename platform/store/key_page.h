// The node pages of a key file: their types, bookkeeping fields and checksum, shared by the tree
// and its structure check. Layout in FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/store/byte_order.h"
#include "platform/store/page_cache.h"

namespace store::key_page {

inline constexpr uint8_t kLeaf = 1;
inline constexpr uint8_t kInner = 2;
inline constexpr uint8_t kFree = 3;
inline constexpr size_t kCountAt = 2;
inline constexpr size_t kNodeHeader = 16;
inline constexpr size_t kChecksumAt = 12;
inline constexpr uint32_t kChildFixed = 8;  // page number and subtree count before the separator

inline uint16_t CountOf(const Page& p) { return bytes::GetLe16(p.bytes.data() + kCountAt); }
inline void SetCount(Page& p, size_t n) {
  bytes::PutLe16(p.bytes.data() + kCountAt, static_cast<uint16_t>(n));
}
inline uint32_t PrevOf(const Page& p) { return bytes::GetLe32(p.bytes.data() + 4); }
inline uint32_t NextOf(const Page& p) { return bytes::GetLe32(p.bytes.data() + 8); }
inline void SetPrev(Page& p, uint32_t v) { bytes::PutLe32(p.bytes.data() + 4, v); }
inline void SetNext(Page& p, uint32_t v) { bytes::PutLe32(p.bytes.data() + 8, v); }

// The bytes of a page in use: its bookkeeping and its entries or children (a free page: the
// bookkeeping only). 0 when the page's count cannot be right for its type.
size_t UsedBytes(const uint8_t* page, uint32_t entry_length);
// The checksum over the used bytes, leaving out the checksum's own four bytes.
uint32_t Checksum(const uint8_t* page, uint32_t entry_length);
// Writes the checksum into the page, after every change and before the page is written.
void Seal(uint8_t* page, uint32_t entry_length);
// False when the page was not written whole as sealed (torn, overwritten, zeroed).
bool Intact(const uint8_t* page, uint32_t entry_length);

}  // namespace store::key_page
