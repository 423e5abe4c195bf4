/*
 * Checks a record declaration and turns it into text and back. Reading splits the text into lines
 * and words, collects fields and keys in the order they appear, and then puts the whole through
 * the same validation that a declaration built in code can be given. Writing does not validate, so
 * a declaration should be checked before its text is kept. The type names and the width rules are
 * shared by both directions, which is what lets written text be read back.
 */
#include "platform/store/declaration.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

#include "platform/store/key_encoding.h"

namespace store {
namespace {

constexpr const char* kFile = "declaration";

// Every status made here names kFile where others name a path, since a declaration is checked
// apart from any file.
Status Invalid(int code, std::string detail) { return Status(code, kFile).WithDetail(detail); }

// Besides limiting the length, this keeps a name to one word with no '+' in it, which the text
// form needs to split lines and key components. The casts matter: the character functions are
// undefined for negative char values.
bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// 0 means that the type alone does not settle the width: it comes from the declaration, or for a
// DECIMAL from its digits.
uint32_t FixedWidth(FieldType type) {
  switch (type) {
    case FieldType::kByte:
      return 1;
    case FieldType::kShort:
      return 2;
    case FieldType::kLong:
      return 4;
    case FieldType::kReal:
      return 8;
    default:
      return 0;
  }
}

// The words are views into line and are valid only as long as its text is. A carriage return
// counts as space, so lines ending in CR LF read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Spaces at the end of a line leave an empty piece here; dropping it means that no word is
    // ever empty.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be a number that fits: "12x", "-1" and 4294967296 all fail. After a failure
// out may still have changed ("12x" leaves 12), so it must not be used.
bool ParseNumber(std::string_view word, uint32_t& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

// Compares with FieldTypeName, letter case included, so "long" is not a type. A new type must be
// added to kAll too, or its lines can be written but not read.
std::optional<FieldType> TypeFromName(std::string_view name) {
  static constexpr FieldType kAll[] = {FieldType::kByte, FieldType::kShort,   FieldType::kLong,
                                       FieldType::kReal, FieldType::kDecimal, FieldType::kString,
                                       FieldType::kGroup};
  for (FieldType type : kAll) {
    if (FieldTypeName(type) == name) return type;
  }
  return std::nullopt;
}

}  // namespace

// This and the makers below only fill in the width that belongs to the type; offsets, names and
// digits are checked by ValidateDecl.
FieldDecl ByteField(std::string name, uint32_t offset) {
  return {std::move(name), FieldType::kByte, offset, 1};
}
FieldDecl ShortField(std::string name, uint32_t offset) {
  return {std::move(name), FieldType::kShort, offset, 2};
}
FieldDecl LongField(std::string name, uint32_t offset) {
  return {std::move(name), FieldType::kLong, offset, 4};
}
FieldDecl RealField(std::string name, uint32_t offset) {
  return {std::move(name), FieldType::kReal, offset, 8};
}
// The width follows from the digits: 7 digits take 4 bytes, 8 take 5. ValidateDecl holds a DECIMAL
// to the same formula.
FieldDecl DecimalField(std::string name, uint32_t offset, uint8_t digits, uint8_t places) {
  return {std::move(name), FieldType::kDecimal,
          offset,          static_cast<uint32_t>(digits / 2 + 1),
          digits,          places};
}
FieldDecl StringField(std::string name, uint32_t offset, uint32_t width) {
  return {std::move(name), FieldType::kString, offset, width};
}
FieldDecl GroupField(std::string name, uint32_t offset, uint32_t width) {
  return {std::move(name), FieldType::kGroup, offset, width};
}

// These words are part of the text form: changing one makes text already written fail with an
// unknown type.
std::string_view FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::kByte:
      return "BYTE";
    case FieldType::kShort:
      return "SHORT";
    case FieldType::kLong:
      return "LONG";
    case FieldType::kReal:
      return "REAL";
    case FieldType::kDecimal:
      return "DECIMAL";
    case FieldType::kString:
      return "STRING";
    case FieldType::kGroup:
      return "GROUP";
  }
  return "";
}

// Stops at the first fault and reports only that. Fields are checked before keys, because key
// components are looked up among them. Fields may share bytes or leave gaps, as each is compared
// only with the record's length.
Status ValidateDecl(const FileDecl& decl) {
  constexpr int kRecord = platform::error::kInvalidRecordDeclaration;
  constexpr int kKey = platform::error::kInvalidKeyDeclaration;
  if (!IsValidName(decl.prefix)) return Invalid(kRecord, "bad prefix '" + decl.prefix + "'");
  if (decl.record_length == 0 || decl.record_length > kMaxRecordLength) {
    return Invalid(kRecord, "record length " + std::to_string(decl.record_length));
  }
  if (decl.fields.empty() || decl.fields.size() > kMaxFields) {
    return Invalid(kRecord, "field count " + std::to_string(decl.fields.size()));
  }
  std::set<std::string> names;
  for (const FieldDecl& field : decl.fields) {
    if (!IsValidName(field.name)) return Invalid(kRecord, "bad field name '" + field.name + "'");
    if (!names.insert(field.name).second) return Invalid(kRecord, "field " + field.name + " twice");
    uint32_t fixed = FixedWidth(field.type);
    if (fixed != 0 && field.width != fixed) return Invalid(kRecord, "width of " + field.name);
    if (field.type == FieldType::kDecimal &&
        (field.digits < 1 || field.digits > 31 || field.places > field.digits ||
         field.width != static_cast<uint32_t>(field.digits / 2 + 1))) {
      return Invalid(kRecord, "digits of " + field.name);
    }
    // Only a STRING or GROUP can still have width 0 here; the other types have passed an exact
    // width check.
    if (field.width == 0) return Invalid(kRecord, "width of " + field.name);
    // Added in 64 bits: an offset of 4294967295 with width 1 would wrap to 0 in 32 bits and pass.
    if (uint64_t{field.offset} + field.width > decl.record_length) {
      return Invalid(kRecord, "field " + field.name + " outside the record");
    }
  }
  if (decl.keys.size() > kMaxKeys) return Status(platform::error::kTooManyKeys, kFile);
  // Kept apart from the field names, so a key may have the same name as a field.
  std::set<std::string> key_names;
  for (const KeyDecl& key : decl.keys) {
    if (!IsValidName(key.name)) return Invalid(kKey, "bad key name '" + key.name + "'");
    if (!key_names.insert(key.name).second) return Invalid(kKey, "key " + key.name + " twice");
    if (key.components.empty()) return Invalid(kKey, "key " + key.name + " has no components");
    uint32_t length = 0;
    for (const std::string& component : key.components) {
      auto index = FindField(decl, component);
      if (!index) return Invalid(kKey, "key " + key.name + ": no field " + component);
      // The length limit is on the sum over all components, so fields that each fit can still make
      // a key that is too long.
      length += KeyValueWidth(decl.fields[*index]);
    }
    if (length > kMaxKeyLength) return Invalid(kKey, "key " + key.name + " too long");
  }
  return Status();
}

// The index is a place in decl.fields, good until that list changes. Names match exactly, letter
// case included.
std::optional<size_t> FindField(const FileDecl& decl, std::string_view name) {
  for (size_t i = 0; i < decl.fields.size(); ++i) {
    if (decl.fields[i].name == name) return i;
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const FileDecl& decl, std::string_view name) {
  for (size_t i = 0; i < decl.keys.size(); ++i) {
    if (decl.keys[i].name == name) return i;
  }
  return std::nullopt;
}

// Writes a width only where the type leaves it open; for a DECIMAL it writes digits and places,
// from which the reader works out the width. A DECIMAL at offset 10 with 7 digits and 2 places
// ends in "DECIMAL 10 7 2".
std::string FieldLine(const FieldDecl& field) {
  std::ostringstream out;
  out << "field " << field.name << ' ' << FieldTypeName(field.type) << ' ' << field.offset;
  if (field.type == FieldType::kString || field.type == FieldType::kGroup) {
    out << ' ' << field.width;
  } else if (field.type == FieldType::kDecimal) {
    // As plain uint8_t these would be printed as characters, not numbers.
    out << ' ' << int{field.digits} << ' ' << int{field.places};
  }
  return out.str();
}

// Writes both attributes even when they are the defaults, so the text keeps its meaning if a
// default changes. A key on two fields reads "key K A+B unique exact-case".
std::string KeyLine(const KeyDecl& key) {
  std::string out = "key " + key.name + " ";
  for (size_t i = 0; i < key.components.size(); ++i) {
    out += (i ? "+" : "") + key.components[i];
  }
  out += key.duplicates ? " duplicates" : " unique";
  out += key.ignore_case ? " ignore-case" : " exact-case";
  return out;
}

// Order and spacing are fixed, so equal declarations give equal text and thus an equal CRC.
std::string DeclToText(const FileDecl& decl) {
  std::string out =
      "prefix " + decl.prefix + "\nrecord-length " + std::to_string(decl.record_length) + "\n";
  for (const FieldDecl& field : decl.fields) out += FieldLine(field) + "\n";
  for (const KeyDecl& key : decl.keys) out += KeyLine(key) + "\n";
  return out;
}

// Faults of form stop at their line and give its number; faults of meaning are found at the end,
// without one. On failure the value may hold a partly read declaration, so the status must be
// looked at first. A fault of form in a key line also gets the record declaration code.
Result<FileDecl> DeclFromText(std::string_view text) {
  constexpr int kRecord = platform::error::kInvalidRecordDeclaration;
  Result<FileDecl> result;
  FileDecl& decl = result.value;
  size_t line_number = 0;
  size_t pos = 0;
  // The <= gives the text after the last newline its own turn, even when it is empty; pos then
  // passes the size and the loop ends.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    auto words = Words(line);
    // Blank lines and comments are skipped but still counted, so the numbers in messages match the
    // text.
    if (words.empty() || words[0][0] == '#') continue;
    auto fail = [&](std::string why) {
      result.status = Invalid(kRecord, "line " + std::to_string(line_number) + ": " + why);
      return result;
    };
    if (words[0] == "prefix" && words.size() == 2) {
      decl.prefix = words[1];
    } else if (words[0] == "record-length" && words.size() == 2) {
      if (!ParseNumber(words[1], decl.record_length)) return fail("bad record length");
    } else if (words[0] == "field" && words.size() >= 4) {
      auto type = TypeFromName(words[2]);
      if (!type) return fail("unknown type " + std::string(words[2]));
      uint32_t offset = 0, a = 0, b = 0;
      if (!ParseNumber(words[3], offset)) return fail("bad offset");
      std::string name(words[1]);
      if (*type == FieldType::kString || *type == FieldType::kGroup) {
        if (words.size() != 5 || !ParseNumber(words[4], a)) return fail("width expected");
        decl.fields.push_back({name, *type, offset, a});
      } else if (*type == FieldType::kDecimal) {
        // The upper bounds are checked before the casts to uint8_t, which would turn 263 digits
        // into a valid-looking 7.
        if (words.size() != 6 || !ParseNumber(words[4], a) || !ParseNumber(words[5], b) ||
            a > 255 || b > 255) {
          return fail("digits and places expected");
        }
        decl.fields.push_back(
            DecimalField(name, offset, static_cast<uint8_t>(a), static_cast<uint8_t>(b)));
      } else {
        if (words.size() != 4) return fail("too many words");
        decl.fields.push_back({name, *type, offset, FixedWidth(*type)});
      }
    } else if (words[0] == "key" && words.size() >= 3 && words.size() <= 5) {
      KeyDecl key;
      key.name = words[1];
      std::string_view parts = words[2];
      size_t start = 0;
      // Splits at each '+'. "A++B" gives an empty component, which ValidateDecl refuses because no
      // field has an empty name.
      while (start <= parts.size()) {
        size_t plus = parts.find('+', start);
        if (plus == std::string_view::npos) plus = parts.size();
        key.components.emplace_back(parts.substr(start, plus - start));
        start = plus + 1;
      }
      // Attributes may come in either order or be left out, which keeps the KeyDecl default; of
      // two that contradict each other, the later wins.
      for (size_t i = 3; i < words.size(); ++i) {
        if (words[i] == "duplicates")
          key.duplicates = true;
        else if (words[i] == "unique")
          key.duplicates = false;
        else if (words[i] == "ignore-case")
          key.ignore_case = true;
        else if (words[i] == "exact-case")
          key.ignore_case = false;
        else
          return fail("unknown key attribute " + std::string(words[i]));
      }
      decl.keys.push_back(std::move(key));
    } else {
      return fail("not understood: " + std::string(line));
    }
  }
  // Only now are all fields known, so a key line may stand before the fields it names.
  result.status = ValidateDecl(decl);
  return result;
}

}  // namespace store
