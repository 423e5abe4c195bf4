// Labels for many tapes from the copies box: F5 prints one for every tape of the highlighted
// tape's set, F6 one for every tape of a range of dates (optionally of one category), in the
// table's order; the raw bytes are those of single labels, a PDF gets a page or a sheet place each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"
#include "sermora/dialog_layouts.h"
#include "sermora/dialogs.h"
#include "sermora/label_bytes.h"
#include "sermora/label_printer.h"
#include "tests/escp/pdf_reading.h"

namespace sermora_test {
namespace {

using sermora::TAPES;

class ManyLabelsTest : public SermoraFormTest {
 protected:
  ManyLabelsTest() {
    setenv("PRN", folder.File("printer.out").c_str(), 1);
    sermora::NAME.NAME = "Grace Chapel";
  }
  ~ManyLabelsTest() override { unsetenv("PRN"); }

  int32_t Add(const char* title, int32_t date, const char* time, const char* number,
              const char* total, const char* category = "Worship") {
    TAPES.ClearRecord();
    TAPES.TITLE = title;
    TAPES.DATE = date;
    TAPES.TIME = time;
    TAPES.SETNO1 = number;
    TAPES.SETNO2 = total;
    TAPES.CATEGORY = category;
    EXPECT_TRUE(TAPES.Add().ok());
    return TAPES.CurrentPosition();
  }
  // The single label of the tape at that position, as "Labels" prints it.
  std::string CopyOf(int32_t position) {
    EXPECT_TRUE(TAPES.Get(position).ok());
    return sermora::LabelCopy(sermora::CurrentLabelFields());
  }

  const int32_t easter = dates::DayNumber(4, 11, 1993);
};

TEST_F(ManyLabelsTest, F5PrintsEveryTapeOfTheSetAsSingleLabelsWould) {
  const int32_t one = Add("Easter Sunrise", easter, "6:00am", "1", "3");
  Add("Easter Sunrise", easter, "11:00am", "1", "1");  // the same title later that day
  const int32_t two = Add("Easter Sunrise", easter, "6:00am", "2", "3");
  Add("Choir Practice", easter, "6:00am", "1", "3");        // another title at the same time
  Add("Easter Sunrise", easter + 364, "6:00am", "1", "3");  // the next year's service
  const int32_t three = Add("EASTER SUNRISE", easter, "6:00am", "3", "3");
  const std::string expected = CopyOf(one) + CopyOf(two) + CopyOf(three);
  EXPECT_EQ(expected.size(), 3 * sermora::kLabelCopySize);

  ASSERT_TRUE(TAPES.Get(two).ok());  // the highlighted tape
  Check([&] { EXPECT_EQ(Text(11, 32, 18), " F5 Set  F6 Dates "); });
  Keys({sermora::kWholeSetKey});
  sermora::PrintLabels();
  EXPECT_EQ(folder.Read("printer.out"), expected);
  // The main screen still has its highlighted tape.
  EXPECT_EQ(TAPES.CurrentPosition(), two);
  EXPECT_EQ(TAPES.SETNO1.Trimmed(), "2");

  // A number typed first is the copies of each; a tape of no set is a set of itself.
  std::filesystem::remove(folder.File("printer.out"));
  const int32_t alone = Add("Vespers", easter, "7:00pm", "", "");
  Type("2");
  Keys({sermora::kWholeSetKey});
  sermora::PrintLabels();
  EXPECT_EQ(folder.Read("printer.out"), CopyOf(alone) + CopyOf(alone));
}

TEST_F(ManyLabelsTest, F6PrintsARangeOfDatesInTheTablesOrderOnPdfPages) {
  Add("Palm Sunday", easter - 7, "10:00am", "", "");
  Add("Easter Sunrise", easter, "6:00am", "1", "2");
  Add("Youth Night", easter + 2, "7:00pm", "", "", "Youth");
  Add("Good Friday", easter - 2, "7:00pm", "", "");
  Add("Easter Sunrise", easter, "6:00am", "2", "2");
  Add("Low Sunday", easter + 7, "10:00am", "", "");  // after the range
  setenv("PRN", ("pdf:" + folder.File("labels.pdf")).c_str(), 1);

  struct Case {
    const char* category;
    std::vector<std::string> titles;  // the first word of each page
  };
  const Case cases[] = {
      {"", {"Palm", "Good", "Easter", "Easter", "Youth"}},
      {"worship", {"Palm", "Good", "Easter", "Easter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    Keys({sermora::kDateRangeKey});
    Check([&] { EXPECT_EQ(Text(8, 25, 18), " Labels for Dates "); });
    Type("040493");  // the Sunday before Easter
    Keys({key::Enter});
    Type("041393");  // the Tuesday after
    Keys({key::Enter});
    Type(c.category);
    Keys({key::Enter});
    sermora::PrintLabels();
    const std::string pdf = folder.File("labels.pdf");
    ASSERT_EQ(pdf_test::PagesOf(pdf), static_cast<int>(c.titles.size()));
    std::vector<std::string> firsts(c.titles.size());
    for (const pdf_test::PdfWord& word : pdf_test::WordsOf(pdf)) {
      if (firsts[word.page].empty()) firsts[word.page] = word.text;
    }
    EXPECT_EQ(firsts, c.titles);
  }

  // On sheets the labels fill each sheet before the next begins.
  for (int n = 0; n < 7; ++n) Add("Lent Study", easter - 20 + n, "7:00pm", "", "");
  setenv("PRN", ("pdf+letter:" + folder.File("labels.pdf")).c_str(), 1);
  Keys({sermora::kDateRangeKey});
  Type("030193");
  Keys({key::Enter});
  Type("043093");
  Keys({key::Enter, key::Enter});
  sermora::PrintLabels();
  const std::string pdf = folder.File("labels.pdf");
  EXPECT_EQ(pdf_test::PagesOf(pdf), 2);  // 13 labels, 10 to a sheet
  int church_lines[2] = {0, 0};
  for (const pdf_test::PdfWord& word : pdf_test::WordsOf(pdf)) {
    if (word.text == "Grace") ++church_lines[word.page];
  }
  EXPECT_EQ(church_lines[0], 10);
  EXPECT_EQ(church_lines[1], 3);
}

TEST_F(ManyLabelsTest, KeypadPlusAndMinusMoveARangeDateADay) {
  Add("Palm Sunday", easter - 7, "10:00am", "", "");
  Add("Easter Sunrise", easter, "6:00am", "", "");
  Add("Youth Night", easter + 2, "7:00pm", "", "", "Youth");  // a day after the range
  setenv("PRN", ("pdf:" + folder.File("labels.pdf")).c_str(), 1);
  Keys({sermora::kDateRangeKey});
  Type("040493");
  Keys({key::Enter});  // the last date starts as the first
  for (int day = 0; day < 9; ++day) Keys({key::KeypadPlus});
  Keys({key::KeypadMinus, key::Enter, key::Enter});  // to Easter Monday; no category
  sermora::PrintLabels();
  const std::string pdf = folder.File("labels.pdf");
  ASSERT_EQ(pdf_test::PagesOf(pdf), 2);
  std::vector<std::string> firsts(2);
  for (const pdf_test::PdfWord& word : pdf_test::WordsOf(pdf)) {
    if (firsts[word.page].empty()) firsts[word.page] = word.text;
  }
  EXPECT_EQ(firsts, (std::vector<std::string>{"Palm", "Easter"}));
}

TEST_F(ManyLabelsTest, ARangeWithoutItsDatesOrWithNoTapePrintsNothing) {
  Add("Easter Sunrise", easter, "6:00am", "", "");
  // Esc in the range box; then a range in which no tape falls (it chirps).
  Keys({sermora::kDateRangeKey, key::Esc});
  sermora::PrintLabels();
  Keys({sermora::kDateRangeKey});
  Type("010194");
  Keys({key::Enter});
  Type("010294");
  Keys({key::Enter, key::Enter});
  sermora::PrintLabels();
  EXPECT_FALSE(folder.Exists("printer.out"));
}

}  // namespace
}  // namespace sermora_test
