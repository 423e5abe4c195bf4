// Record declarations: the fields of a fixed-length record and the keys over them. A data file
// carries its declaration, so a program whose declaration differs is told so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/status.h"

namespace store {

enum class FieldType {
  kByte,     // unsigned 8-bit
  kShort,    // signed 16-bit, little-endian in the record
  kLong,     // signed 32-bit, little-endian in the record
  kReal,     // IEEE 64-bit, little-endian in the record
  kDecimal,  // packed decimal: digits/2+1 bytes, sign in the last nibble (0xC plus, 0xD minus)
  kString,   // exactly width characters, blank-padded on the right, no terminator
  kGroup,    // a part of the record handled as one string of its width
};

struct FieldDecl {
  std::string name;  // without the prefix: "DATE" for TAP.DATE
  FieldType type = FieldType::kString;
  uint32_t offset = 0;  // byte offset within the record
  uint32_t width = 0;   // bytes; fixed by the type except for STRING, GROUP and DECIMAL
  uint8_t digits = 0;   // DECIMAL only: total digits (1..31)
  uint8_t places = 0;   // DECIMAL only: digits after the point (<= digits)

  bool operator==(const FieldDecl&) const = default;
};

struct KeyDecl {
  std::string name;                     // without the prefix: "DATEK1" for TAP.DATEK1
  std::vector<std::string> components;  // field names, most significant first; all ascending
  bool duplicates = true;               // false: an add or put that would repeat a value gets 40
  bool ignore_case = true;              // string components compare as upper case

  bool operator==(const KeyDecl&) const = default;
};

struct FileDecl {
  std::string prefix;  // "TAP"
  uint32_t record_length = 0;
  std::vector<FieldDecl> fields;
  std::vector<KeyDecl> keys;

  bool operator==(const FileDecl&) const = default;
};

// Helpers that fill the fixed widths, for building declarations in code.
FieldDecl ByteField(std::string name, uint32_t offset);
FieldDecl ShortField(std::string name, uint32_t offset);
FieldDecl LongField(std::string name, uint32_t offset);
FieldDecl RealField(std::string name, uint32_t offset);
FieldDecl DecimalField(std::string name, uint32_t offset, uint8_t digits, uint8_t places);
FieldDecl StringField(std::string name, uint32_t offset, uint32_t width);
FieldDecl GroupField(std::string name, uint32_t offset, uint32_t width);

// Most keys a file may declare, and the longest key value: its components' widths, a decimal's
// one more (the encoded value of a key that ignores case holds its text twice, up to 480 bytes).
inline constexpr size_t kMaxKeys = 32;
inline constexpr uint32_t kMaxKeyLength = 240;
inline constexpr uint32_t kMaxRecordLength = 65000;
inline constexpr size_t kMaxFields = 1000;

// Checks a declaration. 47 "INVALID RECORD DECLARATION" for a bad record (length 0 or too long,
// no fields, a field outside the record, a bad width, a repeated or empty name, a name that is
// not letters, digits and '_'); 39 "TOO MANY KEYS"; 42 "INVALID KEY DECLARATION" for a key without
// components, with an unknown component, a repeated name or a value longer than the limit.
Status ValidateDecl(const FileDecl& decl);

// The index of a field or key by name (exact, case-sensitive), or nullopt.
std::optional<size_t> FindField(const FileDecl& decl, std::string_view name);
std::optional<size_t> FindKey(const FileDecl& decl, std::string_view name);

// The declaration as text, one line per item, the form `recfile decl` prints and
// `recfile create --decl` reads:
//   prefix TAP
//   record-length 96
//   field DATE LONG 0
//   field TIME STRING 4 8          (offset, width; GROUP the same)
//   field AMOUNT DECIMAL 20 7 2    (offset, digits, places)
//   key DATEK1 DATE+TIME duplicates ignore-case   (or: unique, exact-case)
// Blank lines and lines starting with '#' are ignored when reading.
std::string DeclToText(const FileDecl& decl);
// Parses that text and validates it; a syntax error is 47 with the line number in the detail.
Result<FileDecl> DeclFromText(std::string_view text);

// The one-line text of a field or a key, as DeclToText writes it.
std::string FieldLine(const FieldDecl& field);
std::string KeyLine(const KeyDecl& key);

// The name of a type as the text form writes it ("LONG", "STRING", ...).
std::string_view FieldTypeName(FieldType type);

}  // namespace store
