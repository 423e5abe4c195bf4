// One field's value as the text of a CSV file, both ways: numbers in decimal, dates as ISO 8601
// (1993-01-05) or as day numbers, text in UTF-8 or in the records' own code page 437.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/field.h"
#include "tools/recfile/options.h"

namespace recfile {

struct TextForm {
  Encoding encoding = Encoding::kUtf8;
  bool raw_dates = false;  // dates as day numbers
};

// The field's value for export: text without its trailing blanks, numbers in decimal, a date as
// ISO 8601 (an empty field for 0; the number itself for a value no date has).
std::string FieldAsText(const store::Field& field, bool is_date, const TextForm& form);

// Why a CSV value cannot go into a field, and where in the value (a byte offset) when the fault
// is at one character.
struct FieldRefusal {
  std::string why;
  std::optional<size_t> at;
};

// Sets the field from a CSV value (text in the form's encoding; a date as ISO 8601, or with
// raw_dates also as a day number, within 1801-01-01 .. 2099-12-31, or empty for none). Leaves the
// field unchanged and returns the refusal when the value does not fit.
std::optional<FieldRefusal> SetFieldFromText(const store::Field& field, bool is_date,
                                             std::string_view text, const TextForm& form);

}  // namespace recfile
