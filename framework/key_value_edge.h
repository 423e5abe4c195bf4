// Where a search through a key lands for one value of its first component: before the value's
// first entry or past its last, whatever the key's later components hold. Bytes of 0x00 or 0xFF
// are not enough: numbers are little-endian in a record and compare with their sign flipped, so
// a negative date would stand before a buffer of zero bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/store/record_file.h"

namespace framework {

enum class ValueEdge { kBefore, kAfter };

// Fills file's record buffer so that field (the first component of key) holds value and every
// later component of the key its lowest (kBefore) or highest (kAfter) value as the key compares.
// An entry whose later components are all at their highest still stands past the place of the
// buffer without a current record, by its position.
void SetBufferToValueEdge(store::RecordFile& file, std::size_t key, std::size_t field,
                          std::string_view value, ValueEdge edge);

}  // namespace framework
