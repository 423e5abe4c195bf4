// Behaviour of one station's record file: ordering of the catalog's keys, positioning, reading,
// writing, ordinals and the error codes each call sets.
#include <sys/stat.h>

#include <vector>

#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

// Collects titles from the start of the key until Next fails. The final check makes sure the walk
// stopped because the records ran out, since another error would otherwise pass for a shorter
// list.
std::vector<std::string> WalkForward(RecordFile& file, size_t key) {
  std::vector<std::string> titles;
  EXPECT_TRUE(file.SetKeyStart(key).ok());
  store::Status step;
  while ((step = file.Next()).ok()) titles.push_back(Title(file));
  EXPECT_EQ(step.code(), err::kRecordNotAvailable);
  return titles;
}

// The folder is declared before the record file because members are built in that order and
// destroyed in reverse: the path exists when tapes_ is made, and tapes_ is gone before the folder
// is.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateAndOpen(tapes_); }
  // Fills tapes_'s own record, so whatever a test had loaded there is lost, and leaves the new
  // record current. A failed assertion here ends only this helper, not the test that called it.
  void AddTape(int32_t date, const std::string& time, const std::string& title,
               const std::string& category = "") {
    SetTape(tapes_, date, time, title, category);
    ASSERT_EQ(tapes_.Add().code(), 0);
  }

  ScratchFolder folder_;
  RecordFile tapes_{folder_.File("TAPES.DAT"), TapesDecl()};
};

TEST_F(RecordFileTest, DateKeyOrdersByDateThenTimeTextIgnoringCase) {
  AddTape(80000, "9:00am", "nine");
  AddTape(80000, "10:30am", "ten-thirty lower");
  AddTape(79999, "11:00am", "day before");
  // If case counted, "AM" would sort ahead of "am" and this tape would come before both lower-case
  // ones. It must stay between them, as added.
  AddTape(80000, "10:30AM", "ten-thirty upper");
  // Dates must compare as signed numbers; taken as unsigned 32-bit, -5 would be 4294967291 and
  // sort last.
  AddTape(-5, "", "negative date");
  AddTape(80000, "10:30am", "ten-thirty again");
  // Equal values keep the order in which they were added; times order as text, so 9:00 is last.
  EXPECT_EQ(WalkForward(tapes_, kDateKey),
            (std::vector<std::string>{"negative date", "day before", "ten-thirty lower",
                                      "ten-thirty upper", "ten-thirty again", "nine"}));
  std::vector<std::string> backward;
  ASSERT_TRUE(tapes_.SetKeyEnd(kDateKey).ok());
  while (tapes_.Previous().ok()) backward.push_back(Title(tapes_));
  EXPECT_EQ(backward.front(), "nine");
  EXPECT_EQ(backward.back(), "negative date");
  EXPECT_EQ(backward.size(), 6u);
}

TEST_F(RecordFileTest, CategoryKeyFindsEveryTapeOfOneCategoryWhateverItsCase) {
  AddTape(80003, "", "c", "youth");
  AddTape(80001, "", "a", "YOUTH");
  AddTape(80002, "", "b", "Youth");
  AddTape(80000, "", "other", "Easter");
  // Shares its first five letters with the category sought, so a comparison by prefix alone would
  // wrongly count it.
  AddTape(80009, "", "after", "YOUTHS");
  tapes_.ClearRecord();
  tapes_.FieldAt(kCategory).SetString("youth");
  // Zero sorts before the dates added, so the walk starts ahead of the category's first tape.
  tapes_.FieldAt(kDate).SetLong(0);
  // The category's part of the key: its 20 sort weights, then its 20 letters in upper case.
  const std::vector<uint8_t> probe = tapes_.EncodedKey(kCategoryKey);
  // Only the first 40 bytes are compared; the rest of the key varies with the date and would
  // differ from tape to tape.
  const std::string youth(probe.begin(), probe.begin() + 40);
  EXPECT_EQ(youth.substr(20), "YOUTH               ");
  ASSERT_TRUE(tapes_.SetKeyToValue(kCategoryKey).ok());
  std::vector<std::string> found;
  while (tapes_.Next().ok()) {
    std::vector<uint8_t> value = tapes_.EncodedKey(kCategoryKey);
    // The key runs on into the next category, so the loop itself has to notice the change. Here
    // YOUTHS ends it.
    if (std::string(value.begin(), value.begin() + 40) != youth) break;
    found.push_back(Title(tapes_));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"a", "b", "c"}));
  // The stored field keeps the case that was typed.
  ASSERT_TRUE(tapes_.Get(1).ok());
  // Record 1 is the first one added, "c", which was typed in lower case.
  EXPECT_EQ(tapes_.FieldAt(kCategory).GetString().substr(0, 5), "youth");
}

TEST_F(RecordFileTest, RewritingTheWalkedKeyDoesNotSkipOrRepeatRecords) {
  // The child update renames a category while it walks that category's key.
  for (int i = 0; i < 40; ++i) AddTape(80000 + i, "", "t" + std::to_string(i), "OLD");
  // NEW sorts between AAA and OLD, so it lies between the renamed tapes and those still to be
  // visited.
  AddTape(70000, "", "other", "NEW");
  tapes_.ClearRecord();
  tapes_.FieldAt(kCategory).SetString("OLD");
  ASSERT_TRUE(tapes_.SetKeyToValue(kCategoryKey).ok());
  int changed = 0;
  while (tapes_.Next().ok()) {
    if (tapes_.FieldAt(kCategory).GetString().substr(0, 3) != "OLD") break;
    // The rename moves the entry behind the walk. If Next went on from the entry's new place, it
    // would meet NEW after the first change and the loop would stop with changed at 1.
    tapes_.FieldAt(kCategory).SetString("AAA");
    ASSERT_EQ(tapes_.Put().code(), 0);
    ++changed;
  }
  EXPECT_EQ(changed, 40);
  // 40 renamed tapes and the one under NEW: no entry was lost or left behind under its old value.
  EXPECT_EQ(WalkForward(tapes_, kCategoryKey).size(), 41u);
}

TEST_F(RecordFileTest, PositionsOrdinalsAndNthEntryAgree) {
  // The remainder is taken before the subtraction, so dates run from 89510 to 90000 in scrambled
  // order. They repeat after 491 tapes: tape 491 has the date of tape 0, which gives nine pairs of
  // duplicates.
  for (int i = 0; i < 500; ++i) AddTape(90000 - i * 7 % 491, "", std::to_string(i));
  std::vector<int32_t> positions;
  ASSERT_TRUE(tapes_.SetKeyStart(kDateKey).ok());
  while (tapes_.Next().ok()) positions.push_back(tapes_.CurrentPosition());
  ASSERT_EQ(positions.size(), 500u);
  for (int64_t n : {1, 2, 137, 250, 499, 500}) {
    // Ordinals count from 1 and the vector from 0, hence n - 1 below. The call stops just before
    // entry n, so that Next reads it.
    ASSERT_TRUE(tapes_.SetKeyToOrdinal(kDateKey, n).ok());
    ASSERT_TRUE(tapes_.Next().ok());
    EXPECT_EQ(tapes_.CurrentPosition(), positions[n - 1]) << n;
    EXPECT_EQ(tapes_.OrdinalPosition(kDateKey).value, n);
    // Positioning at the record itself, and re-reading it by its position, give the same record.
    ASSERT_TRUE(tapes_.SetKeyToRecord(kDateKey, positions[n - 1]).ok());
    ASSERT_TRUE(tapes_.Next().ok());
    EXPECT_EQ(tapes_.CurrentPosition(), positions[n - 1]);
  }
  // One past the last entry is a valid place: Next fails there without losing it, and Previous
  // still gives entry 500. Ordinal 0 is its counterpart before the first entry.
  ASSERT_TRUE(tapes_.SetKeyToOrdinal(kDateKey, 501).ok());
  EXPECT_TRUE(tapes_.EndOfFile());
  EXPECT_FALSE(tapes_.Next().ok());
  ASSERT_TRUE(tapes_.Previous().ok());
  EXPECT_EQ(tapes_.CurrentPosition(), positions.back());
  ASSERT_TRUE(tapes_.SetKeyToOrdinal(kDateKey, 0).ok());
  EXPECT_TRUE(tapes_.BeginningOfFile());
  EXPECT_EQ(tapes_.RecordCount().value, 500);
}

TEST_F(RecordFileTest, SetKeyToValueWithPositionStartsAtThatDuplicate) {
  for (int i = 0; i < 5; ++i) AddTape(80000, "10:00", "dup" + std::to_string(i));
  SetTape(tapes_, 80000, "10:00", "");
  // Position 3 is the third tape added, "dup2". The place set lies just before it, so Next reads
  // dup2 and Previous reads dup1.
  ASSERT_TRUE(tapes_.SetKeyToValue(kDateKey, 3).ok());
  ASSERT_TRUE(tapes_.Next().ok());
  EXPECT_EQ(Title(tapes_), "dup2");
  // The record now holds dup2, whose date and time are the same, so the key value need not be
  // filled in again.
  ASSERT_TRUE(tapes_.SetKeyToValue(kDateKey, 3).ok());
  ASSERT_TRUE(tapes_.Previous().ok());
  EXPECT_EQ(Title(tapes_), "dup1");
}

TEST_F(RecordFileTest, DeletedSlotsAreReusedAndWalksContinueAfterADelete) {
  for (int i = 1; i <= 6; ++i) AddTape(80000 + i, "", std::to_string(i));
  ASSERT_TRUE(tapes_.SetKeyStart(kDateKey).ok());
  ASSERT_TRUE(tapes_.Next().ok());
  ASSERT_TRUE(tapes_.Next().ok());
  EXPECT_EQ(tapes_.CurrentPosition(), 2);
  ASSERT_TRUE(tapes_.Delete().ok());
  // After a delete there is no current record, yet the walk keeps its place and Next goes on to
  // tape 3.
  EXPECT_EQ(tapes_.CurrentPosition(), 0);
  ASSERT_TRUE(tapes_.Next().ok());
  EXPECT_EQ(Title(tapes_), "3");
  ASSERT_TRUE(tapes_.Get(5).ok());
  ASSERT_TRUE(tapes_.Delete().ok());
  // Slots 2 and 5 are free now. The one freed last is taken first, so the adds get 5, then 2, and
  // then 7 at the end of the file. The count is 6 - 2 + 3 = 7.
  AddTape(1, "", "reuses 5");
  EXPECT_EQ(tapes_.CurrentPosition(), 5);
  AddTape(2, "", "reuses 2");
  EXPECT_EQ(tapes_.CurrentPosition(), 2);
  AddTape(3, "", "new slot");
  EXPECT_EQ(tapes_.CurrentPosition(), 7);
  EXPECT_EQ(tapes_.Get(2).code(), 0);
  EXPECT_EQ(Title(tapes_), "reuses 2");
  EXPECT_EQ(tapes_.RecordCount().value, 7);
}

TEST_F(RecordFileTest, RecordOrderWalkSkipsFreeSlots) {
  // Dates fall as positions rise, so a walk by date would give the reverse order and could not
  // pass for record order.
  for (int i = 1; i <= 5; ++i) AddTape(80000 - i, "", std::to_string(i));
  ASSERT_TRUE(tapes_.Get(3).ok());
  ASSERT_TRUE(tapes_.Delete().ok());
  std::vector<std::string> titles;
  ASSERT_TRUE(tapes_.SetRecordOrder().ok());
  // EndOfFile must turn true as soon as the last record is read; if it took one more Next to find
  // out, the assertion inside the loop would fail.
  while (!tapes_.EndOfFile()) {
    ASSERT_TRUE(tapes_.Next().ok());
    titles.push_back(Title(tapes_));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"1", "2", "4", "5"}));
}

TEST_F(RecordFileTest, GetByKeyMatchesIgnoringCaseAndTrailingBlanks) {
  store::RecordFile categories(folder_.File("CATEGORY.DAT"),
                               store::FileDecl{"CAT",
                                               20,
                                               {store::StringField("CATEGORY", 0, 20)},
                                               {{"CATEGORYK1", {"CATEGORY"}, true, true}}});
  CreateAndOpen(categories);
  categories.FieldAt(0).SetString("Youth");
  ASSERT_TRUE(categories.Add().ok());
  categories.FieldAt(0).SetString("youth");
  // GetByKey takes the value from the record's fields and, on a match, replaces them with the
  // stored record, so the typed "youth" comes back as "Youth".
  EXPECT_EQ(categories.GetByKey(0).code(), 0);
  EXPECT_EQ(categories.FieldAt(0).GetString().substr(0, 5), "Youth");
  // The whole value must match: "yout" is only the beginning of a stored one.
  categories.FieldAt(0).SetString("yout");
  const store::Status not_found = categories.GetByKey(0);
  EXPECT_EQ(not_found.code(), err::kRecordNotFound);
  EXPECT_EQ(not_found.text(), "RECORD NOT FOUND");
}

TEST_F(RecordFileTest, ErrorCodesOfMisuse) {
  EXPECT_EQ(tapes_.Open(Access::kShared).code(), err::kFileAlreadyOpen);
  EXPECT_EQ(tapes_.Next().code(), err::kEntryNotFound);
  // Put rewrites the current record, and none has been read or added yet.
  EXPECT_EQ(tapes_.Put().code(), err::kRecordNotAvailable);
  EXPECT_EQ(tapes_.Get(1).code(), err::kRecordNotFound);
  EXPECT_EQ(tapes_.Get(-3).code(), err::kRecordNotFound);
  const store::Status build = tapes_.Build();
  EXPECT_EQ(build.code(), err::kExclusiveAccessRequired);
  EXPECT_EQ(build.text(), "EXCLUSIVE ACCESS REQUIRED");
  EXPECT_EQ(tapes_.SetKeyStart(7).code(), err::kKeyAndFileMismatch);
  ASSERT_TRUE(tapes_.Close().ok());
  EXPECT_EQ(tapes_.Next().code(), err::kFileNotOpen);
  EXPECT_EQ(tapes_.Add().code(), err::kFileNotOpen);
  // A closed file reports its end, so a loop that runs until EndOfFile stops.
  EXPECT_TRUE(tapes_.EndOfFile());

  RecordFile missing(folder_.File("NONE.DAT"), TapesDecl());
  const store::Status open = missing.Open(Access::kShared);
  EXPECT_EQ(open.code(), err::kFileNotFound);
  EXPECT_EQ(open.text(), "FILE NOT FOUND");
  // A missing folder has its own code, distinct from a missing file, and Create does not make the
  // folder.
  RecordFile no_folder(folder_.File("nowhere/TAPES.DAT"), TapesDecl());
  EXPECT_EQ(no_folder.Open(Access::kShared).code(), err::kPathNotFound);
  EXPECT_EQ(no_folder.Create().code(), err::kPathNotFound);
}

TEST_F(RecordFileTest, AnotherProgramDeclarationGets27) {
  ASSERT_TRUE(tapes_.Close().ok());
  store::FileDecl other = TapesDecl();
  // The record length stays the same, so the mismatch has to be found from the field's width.
  other.fields[1].width = 7;
  RecordFile wrong(folder_.File("TAPES.DAT"), other);
  EXPECT_EQ(wrong.Open(Access::kShared).code(), err::kDataFileDoesNotMatchProgram);
}

TEST_F(RecordFileTest, CreateNeverOverwritesAnExistingFile) {
  AddTape(80000, "", "kept");
  ASSERT_TRUE(tapes_.Close().ok());
  RecordFile again(folder_.File("TAPES.DAT"), TapesDecl());
  // Create succeeds on an existing file but leaves its contents alone, as the count of 1 shows.
  EXPECT_TRUE(again.Create().ok());
  // The second Open runs only if the first one failed, to supply the message.
  ASSERT_TRUE(again.Open(Access::kShared).ok()) << again.Open(Access::kShared).ToString();
  EXPECT_EQ(again.RecordCount().value, 1);
}

TEST_F(RecordFileTest, FilesAreGroupShareableAndNeverWorldWritable) {
  ASSERT_TRUE(tapes_.Close().ok());
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    mode_t old = ::umask(mask);
    // Each mask needs a new folder, because Create would leave files from the previous round as
    // they were.
    ScratchFolder folder;
    RecordFile file(folder.File("T.DAT"), TapesDecl());
    ASSERT_TRUE(file.Create().ok());
    ::umask(old);
    for (const std::string& path : {file.path(), file.KeyFilePath(0)}) {
      struct stat info;
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      // The masks 0, 022 and 077 give 0664, 0644 and 0600.
      EXPECT_EQ(info.st_mode & 0777, 0664 & ~mask) << path;
    }
  }
}

TEST(FieldTest, ConversionsFollowTheFieldType) {
  store::FileDecl decl{"F", 40, {}, {}};
  decl.fields = {store::ByteField("B", 0),           store::ShortField("S", 1),
                 store::LongField("L", 3),           store::RealField("R", 7),
                 store::DecimalField("D", 15, 7, 2), store::StringField("T", 19, 6),
                 store::GroupField("G", 25, 4)};
  ScratchFolder folder;
  // The file is never created or opened: setting and reading fields needs only the record in
  // memory.
  RecordFile file(folder.File("F.DAT"), decl);
  struct Case {
    size_t field;
    std::string in;
    std::string out;
    int64_t as_long;
  };
  // 300 - 256 is 44, and 40000 - 65536 is -25536. The decimal holds 7 digits, 2 of them after the
  // point, so 123456.70 loses its leading 1. GetLong drops the fraction, and text that is not a
  // number reads as 0.
  const Case cases[] = {
      {0, "300", "44", 44},            // BYTE wraps
      {1, "-2", "-2", -2},             //
      {1, "40000", "-25536", -25536},  // SHORT wraps
      {2, "-2000000000", "-2000000000", -2000000000},
      {3, "2.5", "2.5", 2},                //
      {4, "-12.345", "-12.35", -12},       // DECIMAL rounds to its places
      {4, "123456.7", "23456.70", 23456},  // and keeps the digits it can hold
      {5, "abcdefgh", "abcdef", 0},        // STRING cuts
      {5, "42", "42    ", 42},             // and pads
      {6, "xy", "xy  ", 0},
  };
  for (const Case& c : cases) {
    store::Field field = file.FieldAt(c.field);
    field.SetString(c.in);
    EXPECT_EQ(field.GetString(), c.out) << c.in;
    EXPECT_EQ(field.GetLong(), c.as_long) << c.in;
  }
  // Clearing depends on the type: strings become blanks and numbers become zero.
  file.ClearRecord();
  EXPECT_EQ(file.FieldAt(5).GetString(), "      ");
  EXPECT_EQ(file.FieldAt(4).GetString(), "0.00");
  EXPECT_EQ(file.FieldAt(2).GetLong(), 0);
}

}  // namespace
