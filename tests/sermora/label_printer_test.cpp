/*
 * Checks how many copies SendLabels reports and what arrives at the destination named by PRN, then
 * how CurrentLabelFields fills a label from the global record buffers. Each printing test has its
 * own folder and environment, so no output carries over between them.
 */
#include "sermora/label_printer.h"

#include <gtest/gtest.h>

#include "platform/dates/dates.h"
#include "sermora/label_bytes.h"
#include "sermora/records.h"
#include "sermora_folder.h"

namespace sermora {
namespace {

LabelFields SetOfTwo() {
  LabelFields fields;
  fields.title = "Easter Sunrise";
  fields.speaker = "";
  fields.date = 0;
  fields.time = "";
  fields.set_number = "1";
  fields.set_total = "2";
  fields.church = "First Baptist Church of Springfield";
  return fields;
}

TEST(SendLabels, EachCopyReachesThePrinterWholeAndInOrder) {
  sermora_test::WorkingFolder folder;
  dos::TestEnvironment environment;
  environment.Set("PRN", folder.File("printer.out"));

  const LabelFields fields = SetOfTwo();
  EXPECT_EQ(SendLabels(3, fields, environment), 3);
  const std::string printed = folder.Read("printer.out");
  // Three copies of 241 bytes each. The literal also catches a change of the copy's size, which
  // the comparison with LabelCopy below would let through.
  ASSERT_EQ(printed.size(), 723u);
  const std::string copy = LabelCopy(fields);
  EXPECT_EQ(printed, copy + copy + copy);
}

TEST(SendLabels, NoCopiesSendsNothing) {
  sermora_test::WorkingFolder folder;
  dos::TestEnvironment environment;
  environment.Set("PRN", folder.File("printer.out"));
  // A missing file shows more than a count of 0: the output was not even created.
  for (int copies : {0, -1}) {
    EXPECT_EQ(SendLabels(copies, SetOfTwo(), environment), 0);
    EXPECT_FALSE(folder.Exists("printer.out"));
  }
}

TEST(SendLabels, APrinterThatRefusesIsNotCountedAsPrinted) {
  sermora_test::WorkingFolder folder;
  dos::TestEnvironment environment;
  // PRN names a command here instead of a file, and its failing exit status must bring the count
  // to 0 although two copies were asked for.
  environment.Set("PRN", "|exit 3");
  EXPECT_EQ(SendLabels(2, SetOfTwo(), environment), 0);
}

TEST(CurrentLabelFields, TakesTheTapeAndChurchNameFromTheRecordBuffers) {
  // The buffer is shared by the whole program, so fields left by earlier use are cleared before
  // the test sets its own.
  TAPES.ClearRecord();
  TAPES.TITLE = "Harvest Praise";
  TAPES.SPEAKER = "Jones";
  TAPES.DATE = dates::DayNumber(1, 5, 1993);
  TAPES.TIME = "7:00pm";
  TAPES.SETNO1 = "1";
  TAPES.SETNO2 = "3";
  TAPES.CATEGORY = "Youth";
  NAME.NAME = "Grace Chapel";

  const LabelFields fields = CurrentLabelFields();
  // Fields arrive at their stored width, padded with blanks: 14 characters and 21 blanks make 35.
  EXPECT_EQ(fields.title, "Harvest Praise" + std::string(21, ' '));
  EXPECT_EQ(fields.speaker.substr(0, 5), "Jones");
  EXPECT_EQ(fields.date, dates::DayNumber(1, 5, 1993));
  EXPECT_EQ(fields.time, "7:00pm  ");
  EXPECT_EQ(fields.set_number, "1 ");
  EXPECT_EQ(fields.set_total, "3 ");
  EXPECT_EQ(fields.category.substr(0, 5), "Youth");
  EXPECT_EQ(fields.church.substr(0, 12), "Grace Chapel");
  // The padding of the speaker must not reach the printed line, where only the two blanks before a
  // one-digit month remain.
  EXPECT_EQ(LabelBlock(fields).substr(57, 62).find("Jones  1/05/93, 7:00pm") != std::string::npos,
            true);
}

}  // namespace
}  // namespace sermora
