// Key values encoded so that plain byte comparison gives key order: numbers big-endian with the
// sign flipped, strings in name order when the key ignores case (their sort key, twice their
// width: accents sort with their base letter) and as their bytes when it does not (blank padding
// makes trailing blanks irrelevant). An entry is the encoded value followed by the record
// position.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/store/declaration.h"

namespace store {

inline constexpr uint32_t kPositionBytes = 4;

// The encoder of one key, with its components looked up once.
class KeyCodec {
 public:
  KeyCodec(const FileDecl& decl, size_t key);
  uint32_t key_length() const { return key_length_; }
  uint32_t entry_length() const { return key_length_ + kPositionBytes; }
  // Writes the encoded value of the record (key_length bytes).
  void Encode(std::span<const uint8_t> record, uint8_t* out) const;
  // Writes the entry (value, position) (entry_length bytes).
  void EncodeEntry(std::span<const uint8_t> record, uint32_t position, uint8_t* out) const;

 private:
  std::vector<const FieldDecl*> components_;  // point into the declaration, which outlives this
  bool ignore_case_;
  uint32_t key_length_ = 0;
};

// Bytes the field's value takes in a key, as the limit on a declared key's length counts them.
uint32_t KeyValueWidth(const FieldDecl& field);
// Bytes the field takes in an encoded key of that case rule.
uint32_t EncodedWidth(const FieldDecl& field, bool ignore_case);
// Length of key k's encoded value (without the position).
uint32_t EncodedKeyLength(const FileDecl& decl, size_t key);
// Writes key k's encoded value of the record into out (EncodedKeyLength bytes).
void EncodeKey(const FileDecl& decl, size_t key, std::span<const uint8_t> record, uint8_t* out);
// Writes the entry (value, position) into out (EncodedKeyLength + 4 bytes).
void EncodeEntry(const FileDecl& decl, size_t key, std::span<const uint8_t> record,
                 uint32_t position, uint8_t* out);
// The record position stored at the end of an entry of that length.
uint32_t EntryPosition(const uint8_t* entry, uint32_t entry_length);
// Ties a key file to the declaration of its key: the key line and its components' field lines.
uint32_t KeyDeclChecksum(const FileDecl& decl, size_t key);

}  // namespace store
