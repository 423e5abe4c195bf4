// Screen pictures: how a field's value is shown and how typed text becomes a value.
//   @Sn          text of n characters
//   @Nn, @N-n    a whole number right-aligned in n columns ("-": may be negative); a trailing
//                "B" (@N5B) shows zero as blanks. A value too wide shows as n "#".
//   @D1 @D2      dates month/day/yy (8 columns), month/day/yyyy (10)
//   @D5 @D6      dates day/month/yy (8), day/month/yyyy (10)
//   @P...P       a digit pattern: each "#" holds one digit, other characters stand as they are;
//                digits fill from the right and 0 shows as an empty pattern (@P##/##/##P).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

struct Picture {
  enum class Kind { Text, Number, Date, Pattern };
  Kind kind = Kind::Text;
  int width = 0;      // columns on screen
  int date_form = 0;  // 1, 2, 5 or 6 for dates
  bool may_be_negative = false;
  bool blank_when_zero = false;
  std::string pattern;  // the pattern between the two P's
  int digit_slots = 0;  // "#" count of a pattern

  bool IsNumeric() const { return kind != Kind::Text; }
};

// Parses a picture token ("@S35", "@n5", "@D1", "@P##/##/##P"; letters in either case).
// std::nullopt for anything else.
std::optional<Picture> ParsePicture(std::string_view token);

// The text shown for a value, exactly picture.width characters. Text pictures cut or blank-pad
// text; numeric pictures show number.
std::string FormatText(const Picture& picture, std::string_view text);
std::string FormatNumber(const Picture& picture, int64_t number);

// Typed text (what an entry field holds) to a value. Text pictures: the text cut to the width,
// control characters removed. Numbers: blank is 0; std::nullopt when it is no whole number or
// does not fit. Dates: blank and only zeros are 0 (no date); six digits mmddyy (ddmmyy for
// @D5/@D6), eight digits with the full year, four digits mmdd (nearest year), or parts with "/"
// (month/day[/year]); a two-digit year is read through dates::FullYearFromTwoDigits; a month
// beyond 12 carries into the next years and a day beyond the month's end counts on from the
// first of the month (02/29/30 is 1 March 2030); std::nullopt for a month or day of 0, or a date
// outside 1801..2099. Patterns: the digits in order, as a number (blank is 0).
std::string ParseText(const Picture& picture, std::string_view typed);
std::optional<int64_t> ParseNumber(const Picture& picture, std::string_view typed);

// Why ParseNumber refused typed text, in a few words for a form's message line ("Type the date
// as mmddyy", "Dates run from 1801 to 2099"); "" for a text picture.
std::string RefusalReason(const Picture& picture, std::string_view typed);

}  // namespace screen
