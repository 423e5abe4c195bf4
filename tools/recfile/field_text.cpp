/*
 * Turns one field's value into CSV text and back, with every check made before the field is
 * written. FieldAsText goes outward and picks its form by field type, date flag and TextForm.
 * SetFieldFromText goes inward: text is checked byte by byte and converted, dates go through
 * ParseDate, and other numbers through UnfitNumber. Each of its three branches calls a setter only
 * as its last step, which is how a refused value leaves the field as it was. Nothing is kept
 * between calls.
 */
#include "tools/recfile/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/dates/dates.h"
#include "platform/text/code_page_437.h"

namespace recfile {
namespace {

using store::FieldDecl;
using store::FieldType;

// Groups count as text: they are trimmed, converted and measured against the width just as strings
// are.
bool IsText(const FieldDecl& field) {
  return field.type == FieldType::kString || field.type == FieldType::kGroup;
}

std::string_view TrimmedBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  // An all-blank value has no first non-blank, and substr from npos would throw.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12x" is refused although value already holds 12 by then. A
  // leading blank or plus sign is refused too, as is a number too large for the type.
  return ec == std::errc() && end == text.data() + text.size();
}

std::string DateRangeText() {
  return "dates run from 1801-01-01 (day " + std::to_string(dates::kFirstValidDay) +
         ") to 2099-12-31 (day " + std::to_string(dates::kLastValidDay) + ")";
}

// A date as ISO 8601 (yyyy-mm-dd) or, when raw_dates, a day number; the day number, or the
// refusal.
std::optional<FieldRefusal> ParseDate(std::string_view text, bool raw_dates, int32_t& day_number) {
  if (text.empty()) {
    day_number = 0;
    return std::nullopt;
  }
  // Read in 64 bits, so that a number beyond 32 bits is still compared with the valid range; the
  // cast below then cannot lose anything.
  int64_t raw = 0;
  // An ISO date does not pass as a number: in 1993-01-05 the parse stops at the first hyphen,
  // before the end of the text.
  if (ParseWhole(text, raw)) {
    // A spreadsheet's date cell saved unformatted is a number that counts days from another
    // start: taken as a day number it would be another date, without a word.
    if (!raw_dates) {
      return FieldRefusal{"'" + std::string(text) +
                              "' is a number, not a date; write dates as 1993-01-05 (in a "
                              "spreadsheet, format the column as yyyy-mm-dd: its date numbers are "
                              "no day numbers of these files), or import day numbers with --raw",
                          std::nullopt};
    }
    // Zero is taken beside the valid range because it stands for no date, the same value an empty
    // text gives.
    if (raw == 0 || (raw >= dates::kFirstValidDay && raw <= dates::kLastValidDay)) {
      day_number = static_cast<int32_t>(raw);
      return std::nullopt;
    }
    return FieldRefusal{"day number " + std::string(text) + " is not a date the programs take; " +
                            DateRangeText() + ", 0 or empty for none",
                        std::nullopt};
  }
  int year = 0, month = 0, day = 0;
  const size_t first = text.find('-');
  const size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
  // The year needs exactly four characters, month and day one or two, so 1993-1-5 is taken as
  // well. The tests run left to right: the substr calls rely on both hyphens having been found.
  if (first != 4 || second == std::string_view::npos || !ParseWhole(text.substr(0, first), year) ||
      !ParseWhole(text.substr(first + 1, second - first - 1), month) ||
      !ParseWhole(text.substr(second + 1), day) || second - first - 1 > 2 ||
      text.size() - second - 1 > 2) {
    return FieldRefusal{"'" + std::string(text) +
                            "' is not a date; write it as 1993-01-05 (year-month-day)" +
                            std::string(raw_dates ? " or as a day number" : ""),
                        std::nullopt};
  }
  const int32_t number = month >= 1 && month <= 12 && day >= 1 && year >= 1801 && year <= 2099
                             ? dates::DayNumber(month, day, year)
                             : 0;
  // The day number is turned back into a date and must give the same parts. This catches days the
  // month does not have, such as 1993-02-30, without a table of month lengths here.
  const dates::Date back = dates::DateOf(number);
  if (number == 0 || back.month != month || back.day != day || back.year != year) {
    return FieldRefusal{std::string(text) + " is not a date the programs take; " + DateRangeText(),
                        std::nullopt};
  }
  day_number = number;
  return std::nullopt;
}

// Why a number does not fit the field, or "".
std::string UnfitNumber(const FieldDecl& field, std::string_view text) {
  // An empty number is no fault; SetFieldFromText hands the empty text on to SetString.
  if (text.empty()) return "";
  if (field.type == FieldType::kReal || field.type == FieldType::kDecimal) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
      return "'" + std::string(text) + "' is not a number";
    }
    if (field.type == FieldType::kDecimal) {
      // Decimals are counted as written, trailing zeros included: 1.500 has three and does not fit
      // a field with two places.
      size_t point = text.find('.');
      size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
      if (places > field.places) return "more than " + std::to_string(field.places) + " decimals";
      // The digits left of the point set the limit: with 7 digits and 2 places it is 10^5, so
      // 99999.99 fits and 100000 does not.
      double limit = std::pow(10.0, field.digits - field.places);
      if (std::fabs(value) >= limit)
        return "too large for " + std::to_string(field.digits) + " digits";
    }
    return "";
  }
  int64_t value = 0;
  if (!ParseWhole(text, value)) return "'" + std::string(text) + "' is not a whole number";
  // The range 0 to 255 holds for whole-number types other than kShort and kLong, which replace it
  // below.
  int64_t low = 0, high = 255;
  if (field.type == FieldType::kShort) low = -32768, high = 32767;
  if (field.type == FieldType::kLong) {
    low = std::numeric_limits<int32_t>::min();
    high = std::numeric_limits<int32_t>::max();
  }
  if (value < low || value > high) {
    return std::string(text) + " is out of range (" + std::to_string(low) + " to " +
           std::to_string(high) + ")";
  }
  return "";
}

// " ('€', U+20AC)" for the character at offset, or "" when the bytes there are no character.
std::string CharacterNamed(std::string_view text, size_t offset) {
  char32_t character = 0;
  // The offset must not lie past the end of text, or substr throws.
  const size_t length = text::DecodeUtf8(text.substr(offset), character);
  if (length == 0) return "";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return " ('" + std::string(text.substr(offset, length)) + "', " + code + ")";
}

}  // namespace

std::string FieldAsText(const store::Field& field, bool is_date, const TextForm& form) {
  if (IsText(field.decl())) {
    std::string value = field.GetString();
    // For an all-blank value find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    value.erase(value.find_last_not_of(' ') + 1);
    return form.encoding == Encoding::kUtf8 ? text::Cp437TextToUtf8(value) : value;
  }
  if (is_date && !form.raw_dates) {
    const int64_t number = field.GetLong();
    if (number == 0) return "";
    const dates::Date date = dates::DateOf(static_cast<int32_t>(number));
    // A year of 0 marks a number that is no date; it is exported as it stands rather than lost.
    if (date.year == 0) return std::to_string(number);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    return iso;
  }
  return field.GetString();
}

std::optional<FieldRefusal> SetFieldFromText(const store::Field& field, bool is_date,
                                             std::string_view text, const TextForm& form) {
  const Encoding encoding = form.encoding;
  const FieldDecl& decl = field.decl();
  if (IsText(decl)) {
    // A record's text is one line: control characters are refused as they stand in the file.
    // (In UTF-8 the picture characters of codes 1..31 and 127, as export writes them, are no
    // controls: they come back as those codes.)
    for (size_t i = 0; i < text.size(); ++i) {
      // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be
      // refused as control characters.
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c == 0x7F) {
        return FieldRefusal{c == '\n' || c == '\r'
                                ? "a line break inside the text; the programs keep one line"
                                : "a control character inside the text",
                            i};
      }
    }
    std::string stored(text);
    if (encoding == Encoding::kUtf8) {
      text::Utf8Conversion converted = text::Utf8TextToCp437(text);
      if (!converted.ok) {
        return FieldRefusal{
            "the text " + converted.reason + CharacterNamed(text, converted.failed_at),
            converted.failed_at};
      }
      stored = std::move(converted.cp437);
    }
    // The width is compared after the conversion, in stored bytes: an é takes two bytes in UTF-8
    // but one in code page 437, so ten of them fit a field of width 10.
    if (stored.size() > decl.width) {
      return FieldRefusal{"text longer than " + std::to_string(decl.width) + " characters",
                          std::nullopt};
    }
    field.SetString(stored);
    return std::nullopt;
  }
  // Blanks around numbers and dates are dropped, since ParseWhole and from_chars refuse them; text
  // values above keep theirs.
  const std::string_view number = TrimmedBlanks(text);
  if (is_date) {
    int32_t day_number = 0;
    if (auto refused = ParseDate(number, form.raw_dates, day_number)) return refused;
    field.SetLong(day_number);
    return std::nullopt;
  }
  std::string why = UnfitNumber(decl, number);
  if (!why.empty()) return FieldRefusal{why, std::nullopt};
  // The field gets the trimmed text, not a parsed value, so UnfitNumber has to run first.
  field.SetString(number);
  return std::nullopt;
}

}  // namespace recfile
