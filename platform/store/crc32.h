// CRC-32 (the common polynomial 0xEDB88320), to tie key files to the declaration they were built
// from and to check a stored declaration.
#pragma once

#include <cstdint>
#include <string_view>

namespace store {

uint32_t Crc32(std::string_view data);

}  // namespace store
