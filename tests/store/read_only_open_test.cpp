// A read-only open reads everything a shared open reads, sees the other stations' changes, and
// refuses every write with 5 ACCESS DENIED, leaving the files as they were.
#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

TEST(ReadOnlyOpenTest, ReadsEverythingAndRefusesEveryWrite) {
  ScratchFolder folder;
  const std::string path = folder.File("TAPES.DAT");
  RecordFile writer(path, TapesDecl());
  CreateAndOpen(writer);
  for (int i = 0; i < 20; ++i) {
    SetTape(writer, 80000 + i, "10:00", "tape " + std::to_string(i));
    ASSERT_TRUE(writer.Add().ok());
  }
  RecordFile reader(path, TapesDecl());
  ASSERT_EQ(reader.Open(Access::kReadOnly).code(), 0);
  EXPECT_EQ(reader.access(), Access::kReadOnly);
  ASSERT_TRUE(reader.SetKeyToOrdinal(kDateKey, 5).ok());
  ASSERT_TRUE(reader.Next().ok());
  EXPECT_EQ(Title(reader), "tape 4");
  EXPECT_TRUE(reader.CheckKeyFile(kCategoryKey).ok());

  const int32_t position = reader.CurrentPosition();
  EXPECT_EQ(reader.Put().code(), err::kAccessDenied);
  EXPECT_EQ(reader.Delete().code(), err::kAccessDenied);
  EXPECT_EQ(reader.Add().code(), err::kAccessDenied);
  EXPECT_EQ(reader.Hold().code(), err::kAccessDenied);
  EXPECT_EQ(reader.Build().code(), err::kExclusiveAccessRequired);
  {
    RecordFile::ChangeBatch batch(reader);
    EXPECT_EQ(reader.Add().code(), err::kAccessDenied);
    EXPECT_TRUE(batch.End().ok());
  }
  EXPECT_EQ(reader.RecordCount().value, 20);

  // The writer goes on, and the reader sees it; the refused writes left no trace.
  SetTape(writer, 70000, "09:00", "earliest");
  ASSERT_TRUE(writer.Add().ok());
  ASSERT_TRUE(reader.SetKeyStart(kDateKey).ok());
  ASSERT_TRUE(reader.Next().ok());
  EXPECT_EQ(Title(reader), "earliest");
  ASSERT_TRUE(reader.Get(position).ok());
  EXPECT_EQ(Title(reader), "tape 4");
  EXPECT_EQ(reader.RecordCount().value, 21);
  ASSERT_TRUE(reader.Close().ok());
  ASSERT_TRUE(writer.Close().ok());
  ASSERT_EQ(writer.Open(Access::kShared).code(), 0);
  for (size_t key : {0u, 1u}) EXPECT_TRUE(writer.CheckKeyFile(key).ok());
}

}  // namespace
