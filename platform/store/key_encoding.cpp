/*
 * Builds the byte strings that a key file sorts and searches. Encode takes a key's components in
 * declared order, hands each field to the encoder for its type and moves the output on by
 * EncodedWidth, so the encoders and that function must agree on every width. EncodeEntry appends
 * the record position big-endian, which keeps records with equal key values apart and orders them
 * by position. KeyCodec looks the components up once for many records, while the free functions
 * start from the declaration on each call.
 */
#include "platform/store/key_encoding.h"

#include <cstring>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"
#include "platform/text/name_order.h"

namespace store {
namespace {

uint64_t LoadLe(const uint8_t* p, uint32_t width) {
  uint64_t v = 0;
  // Starts at the highest byte: the bytes 34 12 give 0x1234.
  for (uint32_t i = width; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

void EncodeSigned(const uint8_t* field, uint32_t width, uint8_t* out) {
  uint64_t v = LoadLe(field, width);
  // Flipping the sign bit moves negatives below positives in unsigned order. At width 2, -1 goes
  // from 0xFFFF to 0x7FFF, 0 becomes 0x8000 and 1 becomes 0x8001. The width must be 1 to 8.
  v ^= uint64_t{1} << (8 * width - 1);
  for (uint32_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

void EncodeReal(const uint8_t* field, uint8_t* out) {
  uint64_t bits = LoadLe(field, 8);
  if (bits >> 63) {
    // A larger magnitude must sort lower among negatives, so every bit is inverted: -2.0 gives
    // 0x3FFF... and -1.0 gives 0x400F..., both below any positive, whose top bit gets set.
    bits = ~bits;
  } else {
    bits |= uint64_t{1} << 63;
  }
  bytes::PutBe64(out, bits);
}

// Packed decimal: digits as nibbles, the sign in the last nibble (0xD minus).
void EncodeDecimal(const FieldDecl& field, const uint8_t* p, uint8_t* out) {
  const uint32_t nibbles = field.width * 2 - 1;  // digit nibbles before the sign
  bool negative = (p[field.width - 1] & 0x0F) == 0x0D;
  bool all_zero = true;
  for (uint32_t i = 0; i < nibbles; ++i) {
    uint8_t nibble = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
    if (nibble != 0) all_zero = false;
  }
  // Minus zero must equal plus zero, so it takes the positive form.
  if (all_zero) negative = false;
  // The leading byte puts negatives first and is the extra byte that KeyValueWidth counts.
  out[0] = negative ? 0 : 1;
  for (uint32_t i = 0; i < field.width; ++i) out[1 + i] = 0;
  for (uint32_t i = 0; i < nibbles; ++i) {
    uint8_t nibble = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
    // A nibble that is no digit counts as 9, so the complement below cannot wrap.
    if (nibble > 9) nibble = 9;
    // Nines' complement reverses the order of negatives: with three digits, -12 becomes 987 and -5
    // becomes 994.
    if (negative) nibble = static_cast<uint8_t>(9 - nibble);
    if (i % 2 == 0) {
      out[1 + i / 2] = static_cast<uint8_t>(nibble << 4);
    } else {
      out[1 + i / 2] |= nibble;
    }
  }
}

}  // namespace

uint32_t KeyValueWidth(const FieldDecl& field) {
  return field.type == FieldType::kDecimal ? field.width + 1 : field.width;
}

uint32_t EncodedWidth(const FieldDecl& field, bool ignore_case) {
  const bool is_text = field.type == FieldType::kString || field.type == FieldType::kGroup;
  return is_text && ignore_case ? 2 * field.width : KeyValueWidth(field);
}

uint32_t EncodedKeyLength(const FileDecl& decl, size_t key) {
  uint32_t length = 0;
  for (const std::string& name : decl.keys[key].components) {
    length += EncodedWidth(decl.fields[*FindField(decl, name)], decl.keys[key].ignore_case);
  }
  return length;
}

KeyCodec::KeyCodec(const FileDecl& decl, size_t key) : ignore_case_(decl.keys[key].ignore_case) {
  for (const std::string& name : decl.keys[key].components) {
    // The lookup result is used unchecked, so each component must name a declared field.
    components_.push_back(&decl.fields[*FindField(decl, name)]);
    key_length_ += EncodedWidth(*components_.back(), ignore_case_);
  }
}

void KeyCodec::Encode(std::span<const uint8_t> record, uint8_t* out) const {
  for (const FieldDecl* component : components_) {
    const FieldDecl& field = *component;
    const uint8_t* p = record.data() + field.offset;
    switch (field.type) {
      case FieldType::kString:
      case FieldType::kGroup:
        if (ignore_case_) {
          text::WriteSortKey437(p, field.width, out);
        } else {
          std::memcpy(out, p, field.width);
        }
        break;
      case FieldType::kByte:
        out[0] = p[0];
        break;
      case FieldType::kShort:
      case FieldType::kLong:
        EncodeSigned(p, field.width, out);
        break;
      case FieldType::kReal:
        EncodeReal(p, out);
        break;
      case FieldType::kDecimal:
        EncodeDecimal(field, p, out);
        break;
    }
    out += EncodedWidth(field, ignore_case_);
  }
}

void KeyCodec::EncodeEntry(std::span<const uint8_t> record, uint32_t position, uint8_t* out) const {
  Encode(record, out);
  bytes::PutBe32(out + key_length_, position);
}

void EncodeKey(const FileDecl& decl, size_t key, std::span<const uint8_t> record, uint8_t* out) {
  KeyCodec(decl, key).Encode(record, out);
}

void EncodeEntry(const FileDecl& decl, size_t key, std::span<const uint8_t> record,
                 uint32_t position, uint8_t* out) {
  EncodeKey(decl, key, record, out);
  bytes::PutBe32(out + EncodedKeyLength(decl, key), position);
}

uint32_t EntryPosition(const uint8_t* entry, uint32_t entry_length) {
  return bytes::GetBe32(entry + entry_length - kPositionBytes);
}

uint32_t KeyDeclChecksum(const FileDecl& decl, size_t key) {
  std::string text = KeyLine(decl.keys[key]) + "\n";
  for (const std::string& name : decl.keys[key].components) {
    text += FieldLine(decl.fields[*FindField(decl, name)]) + "\n";
  }
  return Crc32(text);
}

}  // namespace store
