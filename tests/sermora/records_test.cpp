/*
 * Pins down how tape, category and name records are laid out and ordered. The first two tests need
 * no data file: one compares the declarations field by field, the other sets named fields and
 * looks at the raw bytes. The later ones create files in a fresh working folder and read records
 * back by key, with the record buffer serving both as the source of the key and as the place where
 * the record found arrives.
 */
#include "sermora/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dates/dates.h"
#include "sermora_folder.h"

namespace sermora {
namespace {

struct FieldLayout {
  const char* name;
  store::FieldType type;
  uint32_t offset, width;
};

void ExpectLayout(const store::FileDecl& decl, const char* prefix, uint32_t length,
                  const std::vector<FieldLayout>& fields) {
  EXPECT_EQ(decl.prefix, prefix);
  EXPECT_EQ(decl.record_length, length);
  // Stops before the loop can index past the shorter list. ASSERT leaves only this helper, so the
  // calling test goes on.
  ASSERT_EQ(decl.fields.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(decl.fields[i].name, fields[i].name);
    EXPECT_EQ(decl.fields[i].type, fields[i].type) << fields[i].name;
    EXPECT_EQ(decl.fields[i].offset, fields[i].offset) << fields[i].name;
    EXPECT_EQ(decl.fields[i].width, fields[i].width) << fields[i].name;
  }
  EXPECT_TRUE(store::ValidateDecl(decl).ok()) << prefix;
}

TEST(SermoraRecords, FieldsKeysAndWidthsAsTheCatalogStoresThem) {
  using store::FieldType;
  // The fields lie end to end: each offset is the previous offset plus its width, from 0 + 4 = 4
  // for TIME up to 94 + 2 = 96, the record length.
  ExpectLayout(TapesDecl(), "TAP", 96,
               {{"DATE", FieldType::kLong, 0, 4},
                {"TIME", FieldType::kString, 4, 8},
                {"SPEAKER", FieldType::kString, 12, 25},
                {"TITLE", FieldType::kString, 37, 35},
                {"CATEGORY", FieldType::kString, 72, 20},
                {"SETNO1", FieldType::kString, 92, 2},
                {"SETNO2", FieldType::kString, 94, 2}});
  ExpectLayout(CategoryDecl(), "CAT", 20, {{"CATEGORY", FieldType::kString, 0, 20}});
  ExpectLayout(NameDecl(), "NAM", 35, {{"NAME", FieldType::kString, 0, 35}});

  const store::FileDecl tapes = TapesDecl();
  ASSERT_EQ(tapes.keys.size(), 2u);
  // The key constants are positions in this list, so reordering the keys without them would make
  // callers walk the wrong order.
  EXPECT_EQ(tapes.keys[TapesFile::DATEK1].name, "DATEK1");
  EXPECT_EQ(tapes.keys[TapesFile::DATEK1].components, (std::vector<std::string>{"DATE", "TIME"}));
  EXPECT_EQ(tapes.keys[TapesFile::CATEGORYK1].name, "CATEGORYK1");
  EXPECT_EQ(tapes.keys[TapesFile::CATEGORYK1].components,
            (std::vector<std::string>{"CATEGORY", "DATE"}));
  for (const store::KeyDecl& key : tapes.keys) {
    // Tapes may share a date and time, and categories must sort together in any letter case; the
    // order test below relies on both.
    EXPECT_TRUE(key.duplicates) << key.name;
    EXPECT_TRUE(key.ignore_case) << key.name;
  }
  ASSERT_EQ(CategoryDecl().keys.size(), 1u);
  EXPECT_TRUE(CategoryDecl().keys[0].duplicates);
  EXPECT_TRUE(CategoryDecl().keys[0].ignore_case);
  EXPECT_TRUE(NameDecl().keys.empty());
}

TEST(SermoraRecords, NamedFieldsWriteTheirOwnBytesOfTheBuffer) {
  // The file is never opened, since setting a field writes straight into the record buffer.
  TapesFile tapes("unused.dat");
  tapes.ClearRecord();
  tapes.DATE = 0x01020304;
  tapes.TIME = "10:30am";
  tapes.SETNO2 = "12";
  const auto record = tapes.Record();
  EXPECT_EQ(record[0], 0x04);  // little-endian LONG at offset 0
  EXPECT_EQ(record[3], 0x01);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 12), "10:30am ");
  EXPECT_EQ(std::string(record.begin() + 94, record.begin() + 96), "12");
  EXPECT_EQ(record[12], ' ');  // the speaker stays blank
}

// Reads every tape in the order of key k as "time/speaker" texts.
std::vector<std::string> WalkInOrder(TapesFile& tapes, std::size_t key) {
  std::vector<std::string> seen;
  // EXPECT, because ASSERT does not compile in a function that returns a value. The loop ends on
  // any status that is not ok, so a read error shows as a short list.
  EXPECT_TRUE(tapes.SetKeyStart(key).ok());
  while (tapes.Next().ok()) {
    seen.push_back(tapes.TIME.Trimmed() + "/" + tapes.SPEAKER.Trimmed());
  }
  return seen;
}

TEST(SermoraRecords, TapesOrderByDateThenTimeTextAndByCategoryThenDate) {
  sermora_test::WorkingFolder folder;
  TapesFile tapes;
  ASSERT_TRUE(tapes.Create().ok());
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  struct Tape {
    int month, day, year;
    const char* time;
    const char* speaker;
    const char* category;
  };
  // B and D agree in date and time, C is added third but has the earliest date, and E checks that
  // 2026 sorts after 1995.
  const Tape added[] = {
      {3, 1, 1995, "9:00am", "A", "youth"}, {3, 1, 1995, "10:30am", "B", "Adults"},
      {2, 1, 1995, "7:00pm", "C", "YOUTH"}, {3, 1, 1995, "10:30am", "D", "Easter"},
      {1, 1, 2026, "8:00am", "E", "Youth"},
  };
  for (const Tape& t : added) {
    tapes.ClearRecord();
    tapes.DATE = dates::DayNumber(t.month, t.day, t.year);
    tapes.TIME = t.time;
    tapes.SPEAKER = t.speaker;
    tapes.CATEGORY = t.category;
    ASSERT_TRUE(tapes.Add().ok());
  }
  // Within a date, times order as text: 10:30am before 9:00am; duplicates are both kept.
  EXPECT_EQ(
      WalkInOrder(tapes, TapesFile::DATEK1),
      (std::vector<std::string>{"7:00pm/C", "10:30am/B", "10:30am/D", "9:00am/A", "8:00am/E"}));
  // Categories ignore letter case, then go by date.
  EXPECT_EQ(
      WalkInOrder(tapes, TapesFile::CATEGORYK1),
      (std::vector<std::string>{"10:30am/B", "10:30am/D", "7:00pm/C", "9:00am/A", "8:00am/E"}));
}

TEST(SermoraRecords, CategoryFoundInAnotherLetterCaseKeepsTheTypedCase) {
  sermora_test::WorkingFolder folder;
  CategoryFile categories;
  ASSERT_TRUE(categories.Create().ok());
  ASSERT_TRUE(categories.Open(store::Access::kShared).ok());
  categories.CATEGORY = "YOUTH";
  ASSERT_TRUE(categories.Add().ok());

  categories.CATEGORY = "youth";
  // The key is taken from the buffer, which the stored record then overwrites, so "youth" becomes
  // "YOUTH".
  ASSERT_TRUE(categories.GetByKey(CategoryFile::CATEGORYK1).ok());
  EXPECT_EQ(categories.CATEGORY.Trimmed(), "YOUTH");
  categories.CATEGORY = "yout";
  // The whole field must match: the first four letters alone find nothing, which comes back as
  // code 35.
  EXPECT_EQ(categories.GetByKey(CategoryFile::CATEGORYK1).code(), 35);
}

}  // namespace
}  // namespace sermora
