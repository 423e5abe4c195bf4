// Salvage at the store's level: records keep their positions, free and damaged slots become free
// slots, and of two intact records with the same value of a unique key only the first is kept.
#include "platform/store/salvage.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/store/data_file.h"
#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;

store::FileDecl NamesDecl() {
  store::FileDecl decl;
  decl.prefix = "N";
  decl.record_length = 24;
  decl.fields = {store::StringField("NAME", 0, 20), store::LongField("NUMBER", 20)};
  decl.keys = {{"BYNAME", {"NAME"}, false, true}, {"BYNUMBER", {"NUMBER"}, true, true}};
  return decl;
}

void SetName(RecordFile& file, const std::string& name, int32_t number) {
  file.ClearRecord();
  file.FieldAt(0).SetString(name);
  file.FieldAt(1).SetLong(number);
}

TEST(StoreSalvageTest, RecordsKeepTheirPositionsAndAUniqueValueIsKeptOnce) {
  ScratchFolder folder;
  const std::string path = folder.File("NAMES.DAT");
  const std::string out_path = folder.File("SAVED.DAT");
  {
    RecordFile file(path, NamesDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(Access::kShared).ok());
    for (int i = 1; i <= 50; ++i) {
      SetName(file, "name " + std::to_string(i), i);
      ASSERT_TRUE(file.Add().ok());
      ASSERT_EQ(file.CurrentPosition(), i);
    }
    ASSERT_TRUE(file.Get(5).ok());
    ASSERT_TRUE(file.Delete().ok());
  }
  // Slot 30 now carries slot 10's name (as a damaged disk might leave it), slot 40 is damaged.
  const off_t header = 512, slot = 24 + store::kSlotRecordOffset;
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string name10 = "name 10";
  ASSERT_EQ(::pwrite(fd, (name10 + std::string(13, ' ')).data(), 20,
                     header + 29 * slot + store::kSlotRecordOffset),
            20);
  ASSERT_EQ(::pwrite(fd, "?", 1, header + 39 * slot), 1);
  ::close(fd);

  store::Result<store::SalvageReport> salvaged = store::SalvageFile(path, out_path, std::nullopt);
  ASSERT_TRUE(salvaged.ok()) << salvaged.status.ToString();
  const store::SalvageReport& report = salvaged.value;
  EXPECT_EQ(report.records_saved, 47);
  EXPECT_EQ(report.records_said, 49);
  ASSERT_EQ(report.losses.size(), 2u);
  EXPECT_EQ(report.losses[0].first_slot, 30u);
  EXPECT_EQ(report.losses[0].why, "the same BYNAME as slot 10");
  EXPECT_EQ(report.losses[1].first_slot, 40u);
  EXPECT_EQ(report.losses[1].offset, uint64_t(header + 39 * slot));

  RecordFile saved(out_path, NamesDecl());
  ASSERT_EQ(saved.Open(Access::kShared).code(), 0);
  EXPECT_EQ(saved.RecordCount().value, 47);
  for (int p : {1, 10, 29, 31, 50}) {
    ASSERT_TRUE(saved.Get(p).ok()) << p;
    EXPECT_EQ(saved.FieldAt(1).GetLong(), p);
  }
  for (int p : {5, 30, 40}) EXPECT_EQ(saved.Get(p).code(), platform::error::kRecordNotFound) << p;
  for (size_t key : {0u, 1u}) EXPECT_TRUE(saved.CheckKeyFile(key).ok());
  // The free slots are reused as usual.
  SetName(saved, "new", 99);
  ASSERT_TRUE(saved.Add().ok());
  EXPECT_TRUE(saved.CurrentPosition() == 5 || saved.CurrentPosition() == 30 ||
              saved.CurrentPosition() == 40)
      << saved.CurrentPosition();
}

}  // namespace
