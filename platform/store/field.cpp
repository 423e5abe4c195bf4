/*
 * Converts between the bytes of a record field and strings, integers or reals, choosing the
 * conversion by the declared type. Setters write straight into the file's record buffer; nothing
 * here writes to disk. Text given to a number field is parsed and passed to SetLong or SetReal,
 * while a number given to a text field is formatted and passed to SetString, so the two directions
 * never call each other endlessly. Packed decimals go through the Packed form, which keeps sign
 * and digits apart.
 */
#include "platform/store/field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/store/byte_order.h"
#include "platform/store/record_file.h"

namespace store {
namespace {

// A DECIMAL may have 31 digits, which needs about 103 bits; 64 bits end at 19 full digits.
__extension__ typedef unsigned __int128 Wide;

// Packed decimal digits as an unsigned integer (the last nibble is the sign).
struct Packed {
  bool negative = false;
  Wide digits = 0;
};

// Even nibble indexes are the high halves of bytes. With width 3, the bytes 12 34 5D give five
// digits and a minus: -12345. A nibble above 9 counts as 9, as in the key encoding, and a zero is
// never negative.
Packed ReadPacked(const FieldDecl& field, const uint8_t* p) {
  Packed out;
  const uint32_t nibbles = field.width * 2 - 1;
  for (uint32_t i = 0; i < nibbles; ++i) {
    uint8_t nibble = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
    out.digits = out.digits * 10 + (nibble > 9 ? 9 : nibble);
  }
  out.negative = (p[field.width - 1] & 0x0F) == 0x0D && out.digits != 0;
  return out;
}

// Fills from the last digit backwards, so missing leading digits become zeros. The bytes are
// cleared first because the low nibbles and the sign are ORed in. Digits beyond the width are
// dropped.
void WritePacked(const FieldDecl& field, uint8_t* p, Packed value) {
  const uint32_t nibbles = field.width * 2 - 1;
  std::memset(p, 0, field.width);
  Wide digits = value.digits;
  for (uint32_t i = nibbles; i-- > 0;) {
    uint8_t nibble = static_cast<uint8_t>(digits % 10);
    digits /= 10;
    if (i % 2 == 0) {
      p[i / 2] |= static_cast<uint8_t>(nibble << 4);
    } else {
      p[i / 2] |= nibble;
    }
  }
  p[field.width - 1] |= (value.negative && value.digits != 0) ? 0x0D : 0x0C;
}

Wide Power10(int n) {
  Wide v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}

// Keeps the digits the field can hold (the low ones), as storing into a smaller field does.
Wide FitDigits(const FieldDecl& field, Wide digits) {
  // The limit comes from the bytes, not from the declared digits: 4 digits take 3 bytes, which
  // hold 5, so 123456 becomes 23456.
  return digits % Power10(static_cast<int>(field.width * 2 - 1));
}

std::string DecimalText(const FieldDecl& field, Packed value) {
  std::string digits;
  Wide v = value.digits;
  // Runs at least once, so zero gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  // Zeros are added until a digit stands before the point: 5 with two places becomes "005", then
  // "0.05".
  if (field.places > 0) {
    while (digits.size() <= field.places) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - field.places, '.');
  }
  return (value.negative ? "-" : "") + digits;
}

int64_t LoadSigned(const uint8_t* p, uint32_t width) {
  uint64_t v = 0;
  for (uint32_t i = width; i-- > 0;) v = (v << 8) | p[i];
  // Copies the sign bit into the upper bytes: FE FF as a SHORT is 0xFFFE and becomes -2. The width
  // test comes first because shifting a 64-bit value by 64 is undefined.
  if (width < 8 && (v >> (8 * width - 1)) & 1) v |= ~uint64_t{0} << (8 * width);
  return static_cast<int64_t>(v);
}

void StoreLe(uint8_t* p, uint32_t width, uint64_t v) {
  // Only the low bytes are kept, which is the wrap-around: 70000 stored in a SHORT reads back as
  // 4464.
  for (uint32_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

double LoadReal(const uint8_t* p) {
  uint64_t bits = bytes::GetLe64(p);
  double v;
  // Copying the bits avoids reading an integer through a double pointer, which the language does
  // not allow.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void StoreReal(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  bytes::PutLe64(p, bits);
}

std::string TrimmedCopy(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(start, end - start + 1));
}

}  // namespace

// A field index out of range throws from at(). The declaration is pointed to, not copied, so the
// file's field list must stay in place while the Field lives.
Field::Field(RecordFile& file, size_t field_index)
    : file_(&file), decl_(&file.decl().fields.at(field_index)) {}

std::span<uint8_t> Field::bytes() const {
  // The buffer is asked for on each call, so no span is kept from an earlier one.
  return file_->Record().subspan(decl_->offset, decl_->width);
}

std::string Field::GetString() const {
  const uint8_t* p = bytes().data();
  switch (decl_->type) {
    case FieldType::kString:
    case FieldType::kGroup:
      return std::string(reinterpret_cast<const char*>(p), decl_->width);
    case FieldType::kReal: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.15g", LoadReal(p));
      return buffer;
    }
    case FieldType::kDecimal:
      return DecimalText(*decl_, ReadPacked(*decl_, p));
    // BYTE is unsigned and must not reach LoadSigned, which would turn 200 into -56.
    case FieldType::kByte:
      return std::to_string(p[0]);
    default:
      return std::to_string(LoadSigned(p, decl_->width));
  }
}

void Field::SetString(std::string_view text) const {
  uint8_t* p = bytes().data();
  if (decl_->type == FieldType::kString || decl_->type == FieldType::kGroup) {
    size_t n = std::min<size_t>(text.size(), decl_->width);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, ' ', decl_->width - n);
    return;
  }
  std::string number = TrimmedCopy(text);
  if (decl_->type == FieldType::kReal || decl_->type == FieldType::kDecimal) {
    // strtod stops at the first character that does not fit: "12abc" gives 12 and "abc" gives 0.
    SetReal(std::strtod(number.c_str(), nullptr));
  } else {
    SetLong(std::strtoll(number.c_str(), nullptr, 10));
  }
}

int64_t Field::GetLong() const {
  const uint8_t* p = bytes().data();
  switch (decl_->type) {
    case FieldType::kByte:
      return p[0];
    case FieldType::kShort:
    case FieldType::kLong:
      return LoadSigned(p, decl_->width);
    case FieldType::kReal: {
      double v = std::trunc(LoadReal(p));
      // Converting a double outside the 64-bit range is undefined, so such values give 0. The test
      // is negated so that a NaN, which fails both comparisons, is caught too.
      if (!(v > -9.2e18 && v < 9.2e18)) return 0;
      return static_cast<int64_t>(v);
    }
    case FieldType::kDecimal: {
      Packed value = ReadPacked(*decl_, p);
      // The magnitude is divided before the sign is applied, so -12.99 gives -12.
      auto whole = static_cast<int64_t>(value.digits / Power10(decl_->places));
      return value.negative ? -whole : whole;
    }
    default:
      return std::strtoll(TrimmedCopy(GetString()).c_str(), nullptr, 10);
  }
}

void Field::SetLong(int64_t value) const {
  uint8_t* p = bytes().data();
  switch (decl_->type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kLong:
      StoreLe(p, decl_->width, static_cast<uint64_t>(value));
      return;
    case FieldType::kReal:
      StoreReal(p, static_cast<double>(value));
      return;
    case FieldType::kDecimal: {
      Packed packed;
      packed.negative = value < 0;
      // Negating the lowest 64-bit value would overflow, so one is added first and given back in
      // the wider type: -5 becomes 4, then 5.
      Wide magnitude = value < 0 ? static_cast<Wide>(-(value + 1)) + 1 : value;
      packed.digits = FitDigits(*decl_, magnitude * Power10(decl_->places));
      WritePacked(*decl_, p, packed);
      return;
    }
    default:
      SetString(std::to_string(value));
  }
}

double Field::GetReal() const {
  const uint8_t* p = bytes().data();
  switch (decl_->type) {
    case FieldType::kReal:
      return LoadReal(p);
    case FieldType::kDecimal: {
      Packed value = ReadPacked(*decl_, p);
      double v = static_cast<double>(value.digits) / static_cast<double>(Power10(decl_->places));
      return value.negative ? -v : v;
    }
    case FieldType::kString:
    case FieldType::kGroup:
      return std::strtod(TrimmedCopy(GetString()).c_str(), nullptr);
    default:
      return static_cast<double>(GetLong());
  }
}

void Field::SetReal(double value) const {
  uint8_t* p = bytes().data();
  switch (decl_->type) {
    case FieldType::kReal:
      StoreReal(p, value);
      return;
    case FieldType::kDecimal: {
      Packed packed;
      // Rounds the magnitude, so halves go away from zero on both sides: -1.237 with two places is
      // stored as 124 with a minus.
      double scaled = std::round(std::fabs(value) * static_cast<double>(Power10(decl_->places)));
      if (!(scaled < 1e36)) scaled = 0;  // not a number, or beyond any declared width
      packed.negative = value < 0;
      packed.digits = FitDigits(*decl_, static_cast<Wide>(scaled));
      WritePacked(*decl_, p, packed);
      return;
    }
    case FieldType::kString:
    case FieldType::kGroup: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.15g", value);
      SetString(buffer);
      return;
    }
    default:
      // Outside the 64-bit range or NaN becomes 0; a value inside it still wraps to the field's
      // width in SetLong.
      if (!(std::fabs(value) < 9.2e18)) value = 0;
      SetLong(static_cast<int64_t>(std::trunc(value)));
  }
}

void Field::Clear() const {
  uint8_t* p = bytes().data();
  if (decl_->type == FieldType::kString || decl_->type == FieldType::kGroup) {
    std::memset(p, ' ', decl_->width);
  } else if (decl_->type == FieldType::kDecimal) {
    // A decimal zero is not all zero bytes: its last nibble must hold the plus sign 0xC.
    WritePacked(*decl_, p, Packed{});
  } else {
    std::memset(p, 0, decl_->width);
  }
}

// Leading blanks stay, unlike in TrimmedCopy; an all-blank field gives "".
std::string StringFieldRef::Trimmed() const {
  std::string text = GetString();
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace store
