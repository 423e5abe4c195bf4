/*
 * Checks the texts PreviewOf builds from LabelFields for the label on screen. Speaker, date and
 * time share one line of 35 characters, title and church have 35 each and the category 20, all
 * centred with an odd spare blank in front. The cases go from a label without set numbers, through
 * the set numbers, to days that have no printable date.
 */
#include "sermora/label_preview.h"

#include <gtest/gtest.h>

#include "platform/dates/dates.h"

namespace sermora {
namespace {

TEST(LabelPreview, JonesOnFiveJanuary1993) {
  LabelFields fields;
  fields.title = "Easter Sunrise";
  fields.speaker = "Jones";
  fields.date = dates::DayNumber(1, 5, 1993);
  fields.time = "7:00pm";
  fields.church = "Grace Chapel";
  fields.category = "Youth";

  const LabelPreview preview = PreviewOf(fields);
  // 22 characters in 35: 7 blanks before, 6 after.
  EXPECT_EQ(preview.speaker, std::string(7, ' ') + "Jones  1/05/93, 7:00pm" + std::string(6, ' '));
  EXPECT_EQ(preview.title, std::string(11, ' ') + "Easter Sunrise" + std::string(10, ' '));
  EXPECT_EQ(preview.church, std::string(12, ' ') + "Grace Chapel" + std::string(11, ' '));
  EXPECT_EQ(preview.category, std::string(8, ' ') + "Youth" + std::string(7, ' '));
  EXPECT_EQ(preview.set_word, "   ");
  EXPECT_EQ(preview.separator, " ");
}

TEST(LabelPreview, SetShownOnlyWithBothNumbers) {
  struct Case {
    const char* number;
    const char* total;
    const char* word;
    const char* separator;
  };
  // One number alone shows neither the word nor the slash, but both number fields keep their two
  // characters.
  const Case cases[] = {{"1", "3", "Set", "/"}, {"1", "", "   ", " "}, {"", "3", "   ", " "}};
  for (const Case& c : cases) {
    LabelFields fields;
    fields.set_number = c.number;
    fields.set_total = c.total;
    const LabelPreview preview = PreviewOf(fields);
    EXPECT_EQ(preview.set_word, c.word);
    EXPECT_EQ(preview.separator, c.separator);
    EXPECT_EQ(preview.set_number.size(), 2u);
    EXPECT_EQ(preview.set_total.size(), 2u);
  }
}

TEST(LabelPreview, DateOutsideTheValidRangeIsLeftOut) {
  for (int32_t day : {0, 3, -5, dates::kLastValidDay + 1}) {
    LabelFields fields;
    fields.speaker = "Jones";
    fields.date = day;
    fields.time = "7:00pm";
    EXPECT_EQ(LabelDate(day), std::string(8, ' ')) << day;
    // The eight blanks of the date are dropped here: "Jones , 7:00pm" is 14 characters, which
    // leaves 11 blanks in front, and the first 21 characters end inside the time.
    EXPECT_EQ(PreviewOf(fields).speaker.substr(0, 21), std::string(11, ' ') + "Jones , 7:") << day;
  }
}

}  // namespace
}  // namespace sermora
