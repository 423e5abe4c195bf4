// The report definitions file: its declaration and the order of its key.
#include "deckrun/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/declaration.h"
#include "tests/support/scratch_folder.h"

namespace deckrun {
namespace {

// Pins the byte layout of the report definitions record and the order its key gives. Two tests
// look only at the declaration and at a record held in memory. The last goes through Create, Open,
// Add and SetKeyStart in a scratch folder before Next walks the key.
TEST(RwSetupRecord, DeclarationHasTheFixedOffsetsWidthsAndKey) {
  EXPECT_EQ(store::DeclToText(RwSetupDecl()),
            "prefix RWS\n"
            "record-length 117\n"
            "field REPDEF STRING 0 12\n"
            "field REPDESC STRING 12 40\n"
            "field GIVERNAME STRING 52 35\n"
            "field PARPORT STRING 87 4\n"
            "field OUTPUTPORT STRING 91 3\n"
            "field SERPORT STRING 94 4\n"
            "field BAUDRATE STRING 98 4\n"
            "field DATABITS STRING 102 1\n"
            "field PARITY STRING 103 1\n"
            "field STOPBITS STRING 104 1\n"
            "field DRANGEYORN STRING 105 1\n"
            "field START_DATE LONG 106\n"
            "field END_DATE LONG 110\n"
            "field DATETYPE STRING 114 3\n"
            "key BY_DESC REPDESC duplicates ignore-case\n");
  EXPECT_TRUE(store::ValidateDecl(RwSetupDecl()).ok());
}

TEST(RwSetupRecord, NamedFieldsWriteTheirOwnBytes) {
  RwSetupFile file("UNUSED.DAT");
  file.ClearRecord();
  file.REPDESC = "Monthly Giving";
  file.START_DATE = 0x01020304;
  file.DATE_FORMAT = "D6";
  auto bytes = file.Record();
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 26), "Monthly Giving");
  // START_DATE takes bytes 106 to 109, low byte first, so 0x01020304 puts 04 at 106 and 01 at 109.
  EXPECT_EQ(bytes[106], 0x04);
  EXPECT_EQ(bytes[109], 0x01);
  // DATE_FORMAT is the declaration's DATETYPE, three bytes from 114 to the record's end at 117, so
  // "D6" gains one blank.
  EXPECT_EQ(std::string(bytes.begin() + 114, bytes.end()), "D6 ");
  // REPDEF was not assigned, so its twelve bytes show that ClearRecord leaves blanks.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), std::string(12, ' '));
}

TEST(RwSetupRecord, NamesSortIgnoringCaseAndKeepDuplicates) {
  test_support::WorkingFolder folder{"deckrun"};
  RwSetupFile file;
  ASSERT_TRUE(file.Create().ok());
  ASSERT_TRUE(file.Open(store::Access::kShared).ok());
  for (const char* name :
       {"monthly giving", "Attendance", "MONTHLY GIVING", "Deposit", "Attendance"}) {
    file.ClearRecord();
    file.REPDESC = name;
    ASSERT_TRUE(file.Add().ok()) << name;
  }
  ASSERT_TRUE(file.SetKeyStart(RwSetupFile::BY_DESC).ok());
  std::vector<std::string> order;
  while (file.Next().ok()) order.push_back(file.REPDESC.Trimmed());
  // Names equal but for case come back in the order they were added, with their own spelling:
  // "monthly giving" went in before "MONTHLY GIVING".
  EXPECT_EQ(order, (std::vector<std::string>{"Attendance", "Attendance", "Deposit",
                                             "monthly giving", "MONTHLY GIVING"}));
  EXPECT_TRUE(folder.Exists("RWSETUP.DAT"));
}

}  // namespace
}  // namespace deckrun
