// Typed access to one field of a record buffer. A program wraps these in named members of its
// file object (TAP.DATE, TAP.TITLE); each refers to the buffer of the file it was made from and
// must not outlive it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/store/declaration.h"

namespace store {

class RecordFile;

// Any field, read and written in the form that suits the caller; conversions follow the field's
// type (a LONG set from a string parses it, a STRING set from a number writes its digits).
class Field {
 public:
  Field(RecordFile& file, size_t field_index);

  const FieldDecl& decl() const { return *decl_; }
  // The field's bytes in the record buffer.
  std::span<uint8_t> bytes() const;

  // STRING/GROUP: the stored characters including trailing blanks; numbers: their decimal form.
  std::string GetString() const;
  // STRING/GROUP: the text cut or blank-padded to the width; numbers: parsed (0 if not a number).
  void SetString(std::string_view text) const;
  // Numbers: the value (REAL and DECIMAL truncated toward zero); STRING/GROUP: the leading number.
  int64_t GetLong() const;
  // Numbers: stored with wrap-around to the field's width (an assignment never fails or spills);
  // STRING/GROUP: the decimal digits, left-justified.
  void SetLong(int64_t value) const;
  double GetReal() const;
  void SetReal(double value) const;
  // Blanks for STRING and GROUP, zero for numbers.
  void Clear() const;

 private:
  RecordFile* file_;  // not owned
  const FieldDecl* decl_;
};

// Named typed wrappers, so program code reads like the declarations: TAP.DATE = day; ...
class StringFieldRef : public Field {
 public:
  using Field::Field;
  StringFieldRef& operator=(std::string_view text) {
    SetString(text);
    return *this;
  }
  operator std::string() const { return GetString(); }
  // The text without its trailing blanks.
  std::string Trimmed() const;
};

class LongFieldRef : public Field {
 public:
  using Field::Field;
  LongFieldRef& operator=(int64_t value) {
    SetLong(value);
    return *this;
  }
  operator int32_t() const { return static_cast<int32_t>(GetLong()); }
};

class RealFieldRef : public Field {
 public:
  using Field::Field;
  RealFieldRef& operator=(double value) {
    SetReal(value);
    return *this;
  }
  operator double() const { return GetReal(); }
};

}  // namespace store
