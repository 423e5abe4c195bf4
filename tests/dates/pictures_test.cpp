// The four date pictures and the six-digit entry form.
#include <gtest/gtest.h>

#include "platform/dates/dates.h"

namespace {

// Checks the text pictures of a date and its six-digit number against fixed tables, including day
// numbers that have no date.
TEST(DatePictures, GoldenTable) {
  const int32_t jan1_93 = dates::DayNumber(1, 1, 1993);
  const int32_t mar5_94 = dates::DayNumber(3, 5, 1994);
  const int32_t mar20_94 = dates::DayNumber(3, 20, 1994);
  const int32_t dec31_2099 = dates::kLastValidDay;
  const int32_t jan1_2000 = dates::DayNumber(1, 1, 2000);
  struct Case {
    int32_t day_number;
    int picture;
    const char* expected;
  };
  // Pictures 1 and 2 put the month first, 5 and 6 the day; 1 and 5 show two digits of the year, 2
  // and 6 all four. A leading zero becomes a blank in the first number only. A day number without
  // a date gives blanks of the picture's width, 8 or 10, while an unknown picture gives an empty
  // text.
  const Case cases[] = {
      {jan1_93, 1, " 1/01/93"},
      {jan1_93, 2, " 1/01/1993"},
      {jan1_93, 5, " 1/01/93"},
      {jan1_93, 6, " 1/01/1993"},
      {mar5_94, 1, " 3/05/94"},
      {mar5_94, 5, " 5/03/94"},
      {mar5_94, 6, " 5/03/1994"},
      {mar20_94, 6, "20/03/1994"},
      {mar20_94, 2, " 3/20/1994"},
      {mar20_94, 1, " 3/20/94"},
      {dec31_2099, 1, "12/31/99"},
      {dec31_2099, 6, "31/12/2099"},
      {jan1_2000, 1, " 1/01/00"},
      {4, 2, " 1/01/1801"},
      {0, 1, "        "},
      {0, 2, "          "},
      {3, 5, "        "},
      {109212, 6, "          "},
      {-20, 1, "        "},
      {jan1_93, 3, ""},
      {jan1_93, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::FormatDate(c.day_number, c.picture), c.expected)
        << c.day_number << " picture " << c.picture;
  }
}

TEST(SixDigitForm, GoldenTable) {
  struct Case {
    int32_t day_number;
    int32_t expected;
  };
  // The form is month * 10000 + day * 100 + the last two digits of the year: 5 January 1993 is
  // 10000 + 500 + 93 = 10593. Day numbers without a date give 0.
  const Case cases[] = {
      {dates::DayNumber(1, 5, 1993), 10593},
      {dates::DayNumber(12, 31, 1999), 123199},
      {dates::DayNumber(12, 25, 2026), 122526},
      {dates::DayNumber(7, 4, 2000), 70400},
      {0, 0},
      {3, 0},
      {109212, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dates::SixDigitForm(c.day_number), c.expected);
}

}  // namespace
