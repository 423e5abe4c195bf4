// CRC-32 (the common polynomial 0xEDB88320), to tie key files to the declaration they were built
// from, and to check a stored declaration, a journal entry and every key page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace store {

// previous: the CRC of the bytes before data, so that a checksum can run over several pieces
// (Crc32(b, Crc32(a)) is the CRC of a followed by b).
uint32_t Crc32(std::string_view data, uint32_t previous = 0);
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous = 0);

}  // namespace store
