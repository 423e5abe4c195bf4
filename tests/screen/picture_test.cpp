/*
 * Checks the path of a field value in both directions: ParsePicture turns a token into a kind and
 * a width, FormatNumber and FormatText produce the shown text, and ParseNumber and ParseText read
 * typed text back. Dates travel as day numbers and patterns as plain integers, so 10593 is shown
 * as " 1/05/93" and "01/05/93" reads back as 10593. Reading some dates depends on today's date, so
 * every test runs with a fixed clock. RefusalReason supplies the message for text that ParseNumber
 * turned down.
 */
#include "platform/screen/picture.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/dates/dates.h"

namespace screen {
namespace {

class PictureTest : public ::testing::Test {
 protected:
  PictureTest() { platform::SetClock(&clock); }
  ~PictureTest() override { platform::SetClock(nullptr); }
  // As a member, the clock is built before the constructor body installs it and outlives the
  // destructor body that removes it, so the global pointer never refers to a dead clock.
  platform::TestClock clock{platform::LocalDateTime{2026, 12, 22, 10, 0, 0, 0}};
};

// A bad token is recorded as a failure, but the test goes on with a default Picture. ASSERT_TRUE
// cannot be used here because it needs a function that returns void.
Picture P(const char* token) {
  auto p = ParsePicture(token);
  EXPECT_TRUE(p.has_value()) << token;
  return p.value_or(Picture{});
}

TEST_F(PictureTest, ParsesTheFourKindsAndRefusesOthers) {
  struct Case {
    const char* token;
    bool valid;
    Picture::Kind kind;
    int width;
  };
  const Case cases[] = {
      {"@S35", true, Picture::Kind::Text, 35},
      {"@s2", true, Picture::Kind::Text, 2},
      {"@N5", true, Picture::Kind::Number, 5},
      {"@n-4", true, Picture::Kind::Number, 4},
      {"@N3B", true, Picture::Kind::Number, 3},
      {"@D1", true, Picture::Kind::Date, 8},
      {"@D2", true, Picture::Kind::Date, 10},
      {"@D5", true, Picture::Kind::Date, 8},
      {"@D6", true, Picture::Kind::Date, 10},
      {"@P##/##/##P", true, Picture::Kind::Pattern, 8},
      {"@D3", false, {}, 0},
      {"@S0", false, {}, 0},
      {"@S", false, {}, 0},
      {"S20", false, {}, 0},
      {"@X5", false, {}, 0},
      {"@P//P", false, {}, 0},
      {"@P##/##", false, {}, 0},
      {"@N", false, {}, 0},
  };
  for (const Case& c : cases) {
    auto p = ParsePicture(c.token);
    // ASSERT rather than EXPECT, because the lines below dereference p and must not run when a
    // token expected to be valid was refused.
    ASSERT_EQ(p.has_value(), c.valid) << c.token;
    if (!c.valid) continue;
    EXPECT_EQ(p->kind, c.kind) << c.token;
    EXPECT_EQ(p->width, c.width) << c.token;
  }
}

TEST_F(PictureTest, FormatsValuesToTheExactWidth) {
  const int32_t jan5_1993 = dates::DayNumber(1, 5, 1993);
  const int32_t dec31_2099 = dates::DayNumber(12, 31, 2099);
  struct Case {
    const char* token;
    int64_t number;
    const char* shown;
  };
  // A value that does not fit fills the field with #: 1234 in three places, -5 without a sign in
  // the picture, or seven digits in a six-digit pattern. Dates outside the supported range come
  // out blank instead, as with day number 3 or the day after 12/31/2099.
  const Case cases[] = {
      {"@N5", 42, "   42"},
      {"@N5", 0, "    0"},
      {"@N5B", 0, "     "},
      {"@N3", 1234, "###"},
      {"@N3", -5, "###"},
      {"@N-3", -5, " -5"},
      {"@D1", jan5_1993, " 1/05/93"},
      {"@D2", jan5_1993, " 1/05/1993"},
      {"@D5", jan5_1993, " 5/01/93"},
      {"@D6", jan5_1993, " 5/01/1993"},
      {"@D1", 0, "        "},
      {"@D1", 3, "        "},
      {"@D1", dec31_2099, "12/31/99"},
      {"@D1", dec31_2099 + 1, "        "},
      {"@P##/##/##P", 10593, " 1/05/93"},
      {"@P##/##/##P", 123199, "12/31/99"},
      {"@P##/##/##P", 1225, "  /12/25"},
      {"@P##/##/##P", 0, "  /  /  "},
      {"@P##/##/##P", 1234567, "########"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(P(c.token), c.number), c.shown) << c.token << " " << c.number;
  }
  EXPECT_EQ(FormatText(P("@S5"), "Jones, Bob"), "Jones");
  EXPECT_EQ(FormatText(P("@S8"), "Jo"), "Jo      ");
}

TEST_F(PictureTest, ReadsTypedNumbersAndPatterns) {
  struct Case {
    const char* token;
    const char* typed;
    // An empty optional means the text was refused, which differs from 0, the value of a blank
    // field.
    std::optional<int64_t> value;
  };
  const Case cases[] = {
      {"@N5", "   42", 42},
      {"@N5", "42   ", 42},
      {"@N5", "     ", 0},
      {"@N5", "4 2", std::nullopt},
      {"@N5", "-4", std::nullopt},
      {"@N-5", " -4", -4},
      {"@N3", "999", 999},
      {"@N5", "12a", std::nullopt},
      {"@P##/##/##P", "01/05/93", 10593},
      {"@P##/##/##P", "  /12/25", 1225},
      {"@P##/##/##P", "  /  /  ", 0},
      {"@P##/##/##P", "1x/05/93", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumber(P(c.token), c.typed), c.value) << c.token << " '" << c.typed << "'";
  }
}

TEST_F(PictureTest, ReadsTypedDatesWithTheYearWindowAndTheDateRule) {
  // Today is 22 December 2026: two-digit years 00-46 are 2000-2046, 47-99 are 1947-1999.
  struct Case {
    const char* token;
    const char* typed;
    int month, day, year;  // 0: refused; -1: no date (value 0)
  };
  // Four digits leave out the year: with today at 12/22/2026, "0105" goes to the coming January,
  // while "1220", two days back, stays in 2026. For the carry rule, "023093" counts 29 days on
  // from 1 February 1993 and reaches 2 March. A month or day of zero is refused, unless all digits
  // are zero, which means no date.
  const Case cases[] = {
      {"@D1", "010593", 1, 5, 1993},
      {"@D1", "122226", 12, 22, 2026},
      {"@D1", "123146", 12, 31, 2046},
      {"@D1", "010147", 1, 1, 1947},
      {"@D1", " 1/05/93", 1, 5, 1993},
      {"@D1", "1/5/93", 1, 5, 1993},
      {"@D2", "1/5/1893", 1, 5, 1893},
      {"@D1", "01051993", 1, 5, 1993},
      {"@D5", "050193", 1, 5, 1993},
      {"@D6", "5/1/1993", 1, 5, 1993},
      {"@D1", "0105", 1, 5, 2027},
      {"@D1", "1220", 12, 20, 2026},
      {"@D1", "        ", -1, 0, 0},
      {"@D1", "000000", -1, 0, 0},
      // A day beyond the month's end counts on from its first; a month beyond 12 carries.
      {"@D1", "023093", 3, 2, 1993},
      {"@D1", "022930", 3, 1, 2030},
      {"@D1", "13/01/93", 1, 1, 1994},
      {"@D1", "133126", 1, 31, 2027},
      {"@D1", "003026", 0, 0, 0},
      {"@D1", "120026", 0, 0, 0},
      {"@D1", "1/5/193", 0, 0, 0},
      {"@D2", "1/5/0093", 0, 0, 0},
      {"@D1", "12345", 0, 0, 0},
      {"@D1", "1/5/2100", 0, 0, 0},
      {"@D1", "ab", 0, 0, 0},
      {"@D1", "1//93", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto value = ParseNumber(P(c.token), c.typed);
    if (c.month == 0) {
      EXPECT_FALSE(value.has_value()) << c.typed;
    } else if (c.month == -1) {
      // An empty optional does not compare equal to 0, so this also fails if a blank date is
      // refused.
      EXPECT_EQ(value, 0) << c.typed;
    } else {
      EXPECT_EQ(value, dates::DayNumber(c.month, c.day, c.year)) << c.typed;
    }
  }
}

TEST_F(PictureTest, SaysWhyTypedTextIsRefused) {
  struct Case {
    const char* token;
    const char* typed;
    const char* reason;
  };
  const Case cases[] = {
      {"@D1", "003026", "Type the date as mmddyy"},
      {"@D5", "ab", "Type the date as ddmmyy"},
      {"@D2", "1/5/1700", "Dates run from 1801 to 2099"},
      {"@N3", "12a", "Type a whole number"},
      {"@N3", "1234", "The number is too big"},
      {"@N3", "-5", "The number may not be negative"},
  };
  for (const Case& c : cases) {
    // Confirms first that the text is refused, since a reason has meaning only then.
    EXPECT_FALSE(ParseNumber(P(c.token), c.typed).has_value()) << c.typed;
    EXPECT_EQ(RefusalReason(P(c.token), c.typed), c.reason) << c.token << " '" << c.typed << "'";
  }
}

TEST_F(PictureTest, TypedTextKeepsTheWidthAndDropsControlCharacters) {
  // The tab and the control byte each become a space, and the result is then cut to six
  // characters. The literal is split because d, e and f are hex digits and would otherwise be read
  // as part of the \x01 escape.
  EXPECT_EQ(ParseText(P("@S6"),
                      "ab\tc\x01"
                      "defgh"),
            "ab c d");
  EXPECT_EQ(ParseText(P("@S3"), "\x85\xC4z"), "\x85\xC4z");  // code page 437 letters stay
}

}  // namespace
}  // namespace screen
