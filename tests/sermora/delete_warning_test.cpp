// The category delete warning says how many tapes go with the category, counted through the
// category key: the count reads a few key pages whatever the number of tapes.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "form_fixture.h"
#include "framework/center_text.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"
#include "platform/store/file_system.h"
#include "sermora/category_tape_count.h"
#include "sermora/dialogs.h"

namespace sermora_test {
namespace {

using sermora::CATEGORY;
using sermora::TAPES;

// The free line of the box: row 10 of the window at row 8, column 24, inside the block frames.
constexpr int kTapesRow = 17, kTapesColumn = 25, kTapesWidth = 33;

class DeleteWarningTest : public SermoraFormTest {
 protected:
  // The warning opened for that category as the category table opens it: read by position.
  std::string WarningFor(const std::string& name) {
    CATEGORY.CATEGORY = name;
    EXPECT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
    EXPECT_TRUE(CATEGORY.Get(CATEGORY.CurrentPosition()).ok());
    std::string shown;
    Check([&] {
      shown = Text(kTapesRow, kTapesColumn, kTapesWidth);
      // The warning's own texts stay where they were.
      EXPECT_EQ(Text(10, 26, 28), "You are about to delete this");
      EXPECT_EQ(Text(13, 26, 30), "Do you really want to do this?");
      EXPECT_EQ(Text(15, 31, 7), "  Yes  ");
    });
    Keys({key::Esc});
    EXPECT_FALSE(sermora::ConfirmCategoryDelete()) << "Esc confirms nothing";
    return shown;
  }
};

TEST_F(DeleteWarningTest, TheWarningSaysHowManyTapesGo) {
  for (const char* name : {"Adults", "Youth", "Choir", "Easter", "Easter", "Solo"}) {
    AddCategory(name);
  }
  const int32_t day = dates::DayNumber(1, 1, 1995);
  AddTape("One", "Youth", day);
  AddTape("Two", "YOUTH  ", day + 1);  // the key finds it under the name: it goes too
  AddTape("Odd", "Youth", std::numeric_limits<int32_t>::max());  // the key's very last date
  AddTape("Old", "Youth", std::numeric_limits<int32_t>::min());
  AddTape("Three", "Adults", day);
  AddTape("Four", "Choirs", day);  // another name that begins the same
  AddTape("Five", "Easter", day);
  AddTape("Six", "Solo", day);
  // The tape the main screen highlights stays in the buffer for the screen behind the box.
  const int32_t highlighted = AddTape("Highlighted", "Adults", day + 2);

  struct Case {
    const char* category;
    const char* says;
  };
  const Case cases[] = {
      {"Youth", "4 tapes will be deleted"},
      {"Adults", "2 tapes will be deleted"},
      {"Choir", "No tape will be deleted"},
      {"Solo", "1 tape will be deleted"},
      // Another record keeps the name, so the tape keeps its category.
      {"Easter", "No tape will be deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    ASSERT_TRUE(TAPES.Get(highlighted).ok());
    EXPECT_EQ(WarningFor(c.category), framework::CenteredText(c.says, kTapesWidth));
    EXPECT_EQ(TAPES.CurrentPosition(), highlighted);
    EXPECT_EQ(TAPES.TITLE.Trimmed(), "Highlighted");
  }
}

// Counts what is read from the tape file's data file.
class DataReadCounter : public store::ForwardingFileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    const int fd = next().Open(path, flags, mode);
    if (path.ends_with("TAPES.DAT")) data_fd = fd;
    return fd;
  }
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override {
    if (fd == data_fd) ++data_reads;
    return next().ReadAt(fd, data, size, offset);
  }
  int data_fd = -1;
  int data_reads = 0;
};

TEST_F(DeleteWarningTest, TheCountReadsTheKeyNotTheTapes) {
  DataReadCounter files;
  store::SetFileSystem(&files);
  ASSERT_TRUE(TAPES.Close().ok());
  ASSERT_TRUE(TAPES.Open(store::Access::kShared).ok());
  constexpr int kTapes = 300;
  const int32_t day = dates::DayNumber(1, 1, 1995);
  AddTape("Before", "Adults", day);
  for (int n = 0; n < kTapes; ++n) AddTape("Sermon", "Youth", day + n % 50);
  AddTape("After", "Zion", day);

  files.data_reads = 0;
  EXPECT_EQ(sermora::TapesInCategory("Youth"), kTapes);
  const int counted_with = files.data_reads;

  // The same tapes read one by one, as a walk over the category would.
  files.data_reads = 0;
  TAPES.ClearRecord();
  TAPES.CATEGORY = "Youth";
  ASSERT_TRUE(TAPES.SetKeyToValue(sermora::TapesFile::CATEGORYK1).ok());
  int walked = 0;
  while (TAPES.Next().ok() && TAPES.CATEGORY.Trimmed() == "Youth") ++walked;
  EXPECT_EQ(walked, kTapes);
  const int walked_with = files.data_reads;

  EXPECT_LT(counted_with * 10, walked_with)
      << counted_with << " reads to count, " << walked_with << " to walk";
  store::SetFileSystem(nullptr);
}

}  // namespace
}  // namespace sermora_test
