/*
 * Turns picture tokens into Picture records and uses those records to convert between values and
 * fixed-width screen text in both directions. ParsePicture checks a token once, and the formatting
 * and parsing functions then branch on the kind it set and rely on its limits. A typed date passes
 * from ParseNumber to ParseDate, which has SplitDate cut it into parts, settles the year and asks
 * dates::DayNumber for the number. RefusalReason is meant to run after ParseNumber has returned
 * std::nullopt: it repeats some of the tests to find which one failed. No state is kept between
 * calls.
 */
#include "platform/screen/picture.h"

#include <cctype>
#include <vector>

#include "platform/dates/dates.h"
#include "platform/dates/typed_dates.h"

namespace screen {
namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The limit of four digits keeps the sum far from overflow. A sign, an inner blank or an empty
// text gives std::nullopt, while leading zeros are accepted (0012 is 12).
std::optional<int> SmallNumber(std::string_view s) {
  if (!AllDigits(s) || s.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : s) value = value * 10 + (c - '0');
  return value;
}

// The result is a view into the caller's text, so it lives no longer than that text. Only blanks
// are cut, not tabs.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsDayFirst(int form) { return form == 5 || form == 6; }

// The parts of a typed date: month, day and, when typed, the year's digits. False when the text
// is no date at all (letters, too many parts, a digit count that is no date form).
struct TypedDate {
  int month = 0, day = 0;
  // A view into the typed text, kept as digits because their count decides the reading: 30 goes
  // through the two-digit window, 0030 is refused.
  std::optional<std::string_view> year;
  bool all_zero = false;  // only zeros were typed: the entry 0, which clears the date
};

std::optional<TypedDate> SplitDate(const Picture& picture, std::string_view text) {
  std::vector<std::string_view> parts;
  TypedDate typed;
  if (AllDigits(text)) {
    typed.all_zero = text.find_first_not_of('0') == std::string_view::npos;
    if (text.size() == 4) {
      parts = {text.substr(0, 2), text.substr(2, 2)};
    } else if (text.size() == 6 || text.size() == 8) {
      // The year is whatever follows the first four digits: 122530 gives 12, 25 and 30, 12252030
      // gives 12, 25 and 2030.
      parts = {text.substr(0, 2), text.substr(2, 2), text.substr(4)};
    } else if (typed.all_zero) {
      // Zeros in a count that is no date form, such as a single 0, still clear the date, so they
      // return before any parts exist.
      return typed;
    } else {
      return std::nullopt;
    }
  } else {
    size_t start = 0;
    // The loop runs one step past the end so that the last part is stored too. A trailing
    // separator, as in 12/25/, therefore leaves an empty third part, which SmallNumber refuses.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
        parts.push_back(Trim(text.substr(start, i - start)));
        start = i + 1;
      }
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    for (std::string_view p : parts) {
      if (!SmallNumber(p)) return std::nullopt;
    }
    if (parts.size() == 3 && parts[2].size() != 2 && parts[2].size() != 4) return std::nullopt;
  }
  // Both branches have left at least two parts of one to four digits, so these results can be
  // dereferenced without a test.
  typed.month = *SmallNumber(parts[0]);
  typed.day = *SmallNumber(parts[1]);
  if (IsDayFirst(picture.date_form)) std::swap(typed.month, typed.day);
  if (parts.size() == 3) typed.year = parts[2];
  return typed;
}

// Month, day and a year of a digit count that is no year form: 1 or 3 digits after separators
// (12/25/202), or seven digits in a row (1225202, where a four-digit year lost a digit).
bool HasYearOfWrongLength(std::string_view text) {
  if (AllDigits(text)) return text.size() == 7;
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      parts.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // AllDigits is false for an empty part, so 12/25/ does not count as having a year of the wrong
  // length.
  return parts.size() == 3 && AllDigits(parts[0]) && AllDigits(parts[1]) && AllDigits(parts[2]) &&
         parts[2].size() != 2 && parts[2].size() != 4;
}

// The year a person typed: two digits or fewer go through the window of years around today; a
// four-digit year stands as typed (0 for one below 100, which is no year of ours).
int TypedYear(std::string_view digits) {
  // SplitDate lets through only years of two or four digits, so SmallNumber always has a value
  // here.
  const int value = *SmallNumber(digits);
  if (digits.size() <= 2) return dates::FullYearFromTwoDigits(value);
  return value < 100 ? 0 : value;
}

// Typed text to a day number by the date rule both programs share: a month beyond 12 carries
// into the next years and a day beyond the month's end counts on from the first of the month
// (02/29/30 is 1 March 2030). Only zeros is no date (0). std::nullopt when it is no date: no
// date form, a month or day of 0, or a result outside 1801 to 2099.
std::optional<int64_t> ParseDate(const Picture& picture, std::string_view typed) {
  const std::string_view text = Trim(typed);
  if (text.empty()) return 0;
  const std::optional<TypedDate> date = SplitDate(picture, text);
  if (!date) return std::nullopt;
  // This must come before the month and day test: 000000 splits into month 0 and day 0 and would
  // be refused instead of clearing the date.
  if (date->all_zero) return 0;
  if (date->month < 1 || date->day < 1) return std::nullopt;
  const int year = date->year ? TypedYear(*date->year) : dates::NearestYear(date->month, date->day);
  if (year == 0) return std::nullopt;
  const int32_t number = dates::DayNumber(date->month, date->day, year);
  // DayNumber's 0 is taken as failure, since a returned 0 would tell the caller that the date was
  // cleared.
  if (number == 0) return std::nullopt;
  return number;
}

// Zero and negative numbers leave digits empty, so each slot becomes a blank. More digits than
// slots give a row of "#" instead of a cut number.
std::string FormatPattern(const Picture& picture, int64_t number) {
  std::string digits;
  if (number > 0) digits = std::to_string(number);
  if (static_cast<int>(digits.size()) > picture.digit_slots) {
    return std::string(picture.pattern.size(), '#');
  }
  std::string shown = picture.pattern;
  int next = static_cast<int>(digits.size()) - 1;
  // Runs from the right so that the last digit lands in the last slot: 51225 in ##/##/## becomes "
  // 5/12/25".
  for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
    if (shown[i] != '#') continue;
    shown[i] = next >= 0 ? digits[next--] : ' ';
  }
  return shown;
}

}  // namespace

std::optional<Picture> ParsePicture(std::string_view token) {
  if (token.size() < 3 || token[0] != '@') return std::nullopt;
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(token[1])));
  std::string_view rest = token.substr(2);
  Picture p;
  switch (kind) {
    case 'S': {
      auto n = SmallNumber(rest);
      if (!n || *n < 1 || *n > 255) return std::nullopt;
      p.kind = Picture::Kind::Text;
      p.width = *n;
      return p;
    }
    case 'N': {
      p.kind = Picture::Kind::Number;
      // The optional marks are stripped from both ends before the digits are read: from -5B the
      // sign goes first, then the B, leaving width 5.
      if (!rest.empty() && rest.front() == '-') {
        p.may_be_negative = true;
        rest.remove_prefix(1);
      }
      if (!rest.empty() && (rest.back() == 'B' || rest.back() == 'b')) {
        p.blank_when_zero = true;
        rest.remove_suffix(1);
      }
      auto n = SmallNumber(rest);
      if (!n || *n < 1 || *n > 19) return std::nullopt;
      p.width = *n;
      return p;
    }
    case 'D': {
      auto n = SmallNumber(rest);
      if (!n || (*n != 1 && *n != 2 && *n != 5 && *n != 6)) return std::nullopt;
      p.kind = Picture::Kind::Date;
      p.date_form = *n;
      p.width = (*n == 2 || *n == 6) ? 10 : 8;
      return p;
    }
    case 'P': {
      // The closing P is required and then dropped: ##/##/##P leaves a pattern of width 8 with 6
      // slots.
      if (rest.size() < 2 || std::toupper(static_cast<unsigned char>(rest.back())) != 'P') {
        return std::nullopt;
      }
      p.kind = Picture::Kind::Pattern;
      p.pattern = std::string(rest.substr(0, rest.size() - 1));
      for (char c : p.pattern) {
        if (c == '#') ++p.digit_slots;
      }
      // With at most 18 slots, ParseNumber can collect a full pattern in an int64_t without
      // overflow.
      if (p.digit_slots == 0 || p.digit_slots > 18) return std::nullopt;
      p.width = static_cast<int>(p.pattern.size());
      return p;
    }
    default:
      return std::nullopt;
  }
}

std::string FormatText(const Picture& picture, std::string_view text) {
  if (picture.kind != Picture::Kind::Text) return std::string(picture.width, ' ');
  std::string shown(text.substr(0, static_cast<size_t>(picture.width)));
  shown.resize(static_cast<size_t>(picture.width), ' ');
  return shown;
}

std::string FormatNumber(const Picture& picture, int64_t number) {
  switch (picture.kind) {
    case Picture::Kind::Text:
      return FormatText(picture, std::to_string(number));
    case Picture::Kind::Date: {
      // A number that does not fit 32 bits becomes 0, the value for no date, because a plain cast
      // could turn it into some unrelated day.
      const int32_t day_number =
          (number < INT32_MIN || number > INT32_MAX) ? 0 : static_cast<int32_t>(number);
      std::string shown = dates::FormatDate(day_number, picture.date_form);
      // Forces the exact column count, whatever length FormatDate returned.
      shown.resize(static_cast<size_t>(picture.width), ' ');
      return shown;
    }
    case Picture::Kind::Pattern:
      return FormatPattern(picture, number);
    case Picture::Kind::Number:
      break;
  }
  if (number == 0 && picture.blank_when_zero) return std::string(picture.width, ' ');
  std::string digits = std::to_string(number);
  // The minus sign takes a column of its own, so @N-5 shows -9999 but turns -10000 into "#####".
  // This test also keeps the unsigned subtraction below from wrapping.
  if (static_cast<int>(digits.size()) > picture.width || (number < 0 && !picture.may_be_negative)) {
    return std::string(picture.width, '#');
  }
  return std::string(picture.width - digits.size(), ' ') + digits;
}

std::string ParseText(const Picture& picture, std::string_view typed) {
  std::string text;
  for (char c : typed.substr(0, static_cast<size_t>(picture.width))) {
    // Where char is signed, bytes from 128 up would compare as less than 32 and be blanked, hence
    // the cast. A control byte becomes a blank, so the characters after it keep their columns.
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(byte < 32 || byte == 127 ? ' ' : c);
  }
  return text;
}

std::string RefusalReason(const Picture& picture, std::string_view typed) {
  switch (picture.kind) {
    case Picture::Kind::Date: {
      const std::optional<TypedDate> date = SplitDate(picture, Trim(typed));
      // With a month and day of at least 1, ParseDate can only have failed on the year or on the
      // resulting day number, so the range is the reason to give.
      if (date && date->month >= 1 && date->day >= 1) return "Dates run from 1801 to 2099";
      if (!date && HasYearOfWrongLength(Trim(typed))) return "The year takes 2 or 4 digits";
      return IsDayFirst(picture.date_form) ? "Type the date as ddmmyy" : "Type the date as mmddyy";
    }
    case Picture::Kind::Pattern:
      return "Type digits only";
    case Picture::Kind::Number: {
      std::string_view text = Trim(typed);
      if (!text.empty() && text.front() == '-' && !picture.may_be_negative) {
        return "The number may not be negative";
      }
      if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
      // Digits alone, once a permitted sign is removed, can only have been refused for their size;
      // anything else was no whole number.
      return AllDigits(Trim(text)) ? "The number is too big" : "Type a whole number";
    }
    case Picture::Kind::Text:
      break;
  }
  return "";
}

std::optional<int64_t> ParseNumber(const Picture& picture, std::string_view typed) {
  switch (picture.kind) {
    case Picture::Kind::Date:
      return ParseDate(picture, typed);
    case Picture::Kind::Pattern: {
      int64_t value = 0;
      int count = 0;
      for (char c : typed) {
        if (c >= '0' && c <= '9') {
          // Counts typed digits, leading zeros included, so seven digits are refused by six slots
          // even when the value would fit.
          if (++count > picture.digit_slots) return std::nullopt;
          value = value * 10 + (c - '0');
        } else if (c != ' ' && picture.pattern.find(c) == std::string::npos) {
          return std::nullopt;
        }
      }
      return value;
    }
    case Picture::Kind::Text:
    case Picture::Kind::Number:
      break;
  }
  std::string_view text = Trim(typed);
  if (text.empty()) return 0;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // Trimming again after the sign lets "- 5" through as -5.
    text = Trim(text);
  }
  // Eighteen digits stay below the int64_t limit, so the sum cannot overflow.
  if (!AllDigits(text) || text.size() > 18) return std::nullopt;
  if (negative && !picture.may_be_negative && picture.kind == Picture::Kind::Number) {
    return std::nullopt;
  }
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (negative) value = -value;
  // Measures the value rather than the typed text: 00042 fits @N3 as 42, while -999 needs four
  // columns and is refused by @N-3.
  if (picture.kind == Picture::Kind::Number &&
      static_cast<int>(std::to_string(value).size()) > picture.width) {
    return std::nullopt;
  }
  return value;
}

}  // namespace screen
