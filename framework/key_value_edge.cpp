#include "framework/key_value_edge.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/letter_case.h"
#include "platform/text/name_order.h"

namespace framework {
namespace {

// The character a text compared without letter case puts last in its name order.
uint8_t LastInNameOrder() {
  uint8_t last = 0;
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const auto order = [](uint8_t x) {
      return text::SortWeight437(x) * 256 + text::UpperCase437(x);
    };
    if (order(c) > order(last)) last = c;
  }
  return last;
}

void SetToEdge(std::span<uint8_t> record, const store::FieldDecl& field, bool ignore_case,
               ValueEdge edge) {
  const bool highest = edge == ValueEdge::kAfter;
  uint8_t* p = record.data() + field.offset;
  std::fill(p, p + field.width, highest ? 0xFF : 0x00);
  switch (field.type) {
    case store::FieldType::kString:
    case store::FieldType::kGroup:
      if (highest && ignore_case) {
        static const uint8_t kLast = LastInNameOrder();
        std::fill(p, p + field.width, kLast);
      }
      break;
    case store::FieldType::kShort:
    case store::FieldType::kLong:  // the sign bit alone, or all but it
      p[field.width - 1] = highest ? 0x7F : 0x80;
      break;
    case store::FieldType::kReal:  // all ones compares lowest; the highest lacks the sign bit
      std::fill(p, p + field.width, 0xFF);
      if (highest) p[field.width - 1] = 0x7F;
      break;
    case store::FieldType::kDecimal:  // all nines, minus for the lowest
      std::fill(p, p + field.width, 0xFF);
      if (!highest) p[field.width - 1] = 0xFD;
      break;
    case store::FieldType::kByte:
      break;
  }
}

}  // namespace

void SetBufferToValueEdge(store::RecordFile& file, std::size_t key, std::size_t field,
                          std::string_view value, ValueEdge edge) {
  const store::FileDecl& decl = file.decl();
  const store::KeyDecl& key_decl = decl.keys.at(key);
  for (const std::string& name : key_decl.components) {
    SetToEdge(file.Record(), decl.fields.at(*file.FieldIndex(name)), key_decl.ignore_case, edge);
  }
  file.FieldAt(field).SetString(value);
}

}  // namespace framework
