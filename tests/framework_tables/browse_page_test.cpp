// The browse page over the in-memory model and over a real record file: page fills, steps,
// refreshes, and changes made by another station showing at the next fill. Each expectation is
// computed from the sorted list of names, an independent model of the key order; running the
// same cases over both cursors also checks the two against each other.
#include "framework/browse_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse_memory_cursor.h"
#include "framework/browse_record_cursor.h"
#include "table_files.h"

namespace {

using framework::BrowsePage;
using framework::FirstComponentKind;
using framework::MemoryCursor;
using framework::MemoryRecord;

// A file of names as the page tests change it, in memory.
class MemoryNames {
 public:
  framework::BrowseCursor& cursor() { return cursor_; }
  int32_t Add(const std::string& name) { return cursor_.Add({name, 0, ""}); }
  bool Erase(int32_t position) { return cursor_.Erase(position); }
  bool Rename(int32_t position, const std::string& name) {
    return cursor_.Rewrite(position, {name, 0, ""});
  }
  std::string BufferName() { return cursor_.buffer().text; }
  void SetBufferName(const std::string& name) { cursor_.buffer() = {name, 0, ""}; }

 private:
  MemoryCursor cursor_{FirstComponentKind::Text};
};

// The same on a record file. Changes go through the table's own file object (as its update form
// makes them) or, with AnotherStation, through a second open of the file.
template <bool AnotherStation>
class RecordNames {
 public:
  RecordNames()
      : file_(browse_test::OpenNew(folder_.File("NAMES.DAT"), browse_test::NamesDecl())),
        cursor_(*file_, 0) {
    if (AnotherStation) {
      station_ =
          std::make_unique<store::RecordFile>(folder_.File("NAMES.DAT"), browse_test::NamesDecl());
      EXPECT_TRUE(station_->Open(store::Access::kShared).ok());
    }
  }
  framework::BrowseCursor& cursor() { return cursor_; }
  int32_t Add(const std::string& name) {
    store::RecordFile& writer = Writer();
    writer.ClearRecord();
    writer.FieldAt(0).SetString(name);
    EXPECT_TRUE(writer.Add().ok());
    return writer.CurrentPosition();
  }
  bool Erase(int32_t position) { return Writer().Get(position).ok() && Writer().Delete().ok(); }
  bool Rename(int32_t position, const std::string& name) {
    if (!Writer().Get(position).ok()) return false;
    Writer().FieldAt(0).SetString(name);
    return Writer().Put().ok();
  }
  std::string BufferName() {
    std::string name = file_->FieldAt(0).GetString();
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  void SetBufferName(const std::string& name) {
    file_->ClearRecord();
    file_->FieldAt(0).SetString(name);
  }

 private:
  store::RecordFile& Writer() { return station_ ? *station_ : *file_; }

  browse_test::TempFolder folder_;
  std::unique_ptr<store::RecordFile> file_;
  std::unique_ptr<store::RecordFile> station_;
  framework::RecordCursor cursor_;
};

constexpr int kRows = 13;

std::string Name(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "N%04d", i);
  return text;
}

// Names first..first+count-1.
std::vector<std::string> NameRange(int first, int count) {
  std::vector<std::string> out;
  for (int i = first; i < first + count; ++i) out.push_back(Name(i));
  return out;
}

template <typename Model>
class BrowsePageTest : public ::testing::Test {
 protected:
  // count records named N0000..N(count-1), added in a rotated order so that record positions
  // and key order differ.
  void Fill(int count) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::rotate(order.begin(), order.begin() + count / 3, order.end());
    for (int i : order) names_.Add(Name(i));
  }
  // The page's row texts.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const framework::PageRow& row : page_.rows()) out.push_back(row.text);
    return out;
  }
  std::string HighlightedText() const {
    return page_.highlighted() ? page_.highlighted()->text : std::string("(none)");
  }
  int32_t HighlightedPosition() const {
    if (page_.highlighted() == nullptr) {
      ADD_FAILURE() << "nothing highlighted";
      return 0;
    }
    return page_.highlighted()->entry.position;
  }
  int32_t FirstRowPosition() const {
    return page_.empty() ? 0 : page_.rows().front().entry.position;
  }
  int32_t LastRowPosition() const { return page_.empty() ? 0 : page_.rows().back().entry.position; }
  int32_t PositionOf(const std::string& name) {
    names_.cursor().SeekFirstComponent(name);
    return names_.cursor().Next();
  }

  Model names_;
  BrowsePage page_{names_.cursor(), kRows, [this] { return names_.BufferName(); }};
};

using Cursors = ::testing::Types<MemoryNames, RecordNames<false>, RecordNames<true>>;
TYPED_TEST_SUITE(BrowsePageTest, Cursors);

TYPED_TEST(BrowsePageTest, FirstAndLastPage) {
  this->Fill(300);
  this->page_.FillFirst();
  EXPECT_EQ(this->Shown(), NameRange(0, kRows));
  EXPECT_EQ(this->page_.current_row(), 1);
  this->page_.FillLast();
  EXPECT_EQ(this->Shown(), NameRange(300 - kRows, kRows));
  EXPECT_EQ(this->page_.current_row(), kRows);
  EXPECT_EQ(this->HighlightedText(), Name(299));
}

TYPED_TEST(BrowsePageTest, PagingThroughTheWholeKeyAndBack) {
  this->Fill(100);  // 7 full pages and 9 rows
  this->page_.FillFirst();
  this->page_.set_current_row(4);
  for (int first = kRows; first + kRows <= 100; first += kRows) {
    this->page_.PageDown();
    EXPECT_EQ(this->Shown(), NameRange(first, kRows));
    EXPECT_EQ(this->page_.current_row(), 4);  // the highlight keeps its screen row
  }
  // The partial last page keeps earlier rows on top, so the page stays full.
  this->page_.PageDown();
  EXPECT_EQ(this->Shown(), NameRange(100 - kRows, kRows));
  this->page_.PageDown();
  EXPECT_EQ(this->Shown(), NameRange(100 - kRows, kRows));
  this->page_.PageUp();
  EXPECT_EQ(this->Shown(), NameRange(100 - 2 * kRows, kRows));
  for (int i = 0; i < 10; ++i) this->page_.PageUp();
  EXPECT_EQ(this->Shown(), NameRange(0, kRows));
}

TYPED_TEST(BrowsePageTest, ExactlyOnePageStaysOnPageDown) {
  this->Fill(kRows);
  this->page_.FillFirst();
  this->page_.PageDown();
  EXPECT_EQ(this->Shown(), NameRange(0, kRows));
  this->page_.PageUp();
  EXPECT_EQ(this->Shown(), NameRange(0, kRows));
}

TYPED_TEST(BrowsePageTest, StepsScrollByOneAndStopAtTheEnds) {
  this->Fill(20);
  this->page_.FillFirst();
  this->page_.set_current_row(kRows);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_TRUE(this->page_.StepDown());
    EXPECT_EQ(this->Shown(), NameRange(i, kRows));
    EXPECT_EQ(this->page_.current_row(), kRows);
    EXPECT_EQ(this->HighlightedText(), Name(i + kRows - 1));
  }
  EXPECT_FALSE(this->page_.StepDown());
  EXPECT_FALSE(this->page_.record_read());
  EXPECT_EQ(this->Shown(), NameRange(7, kRows));
  this->page_.set_current_row(1);
  for (int i = 6; i >= 0; --i) {
    EXPECT_TRUE(this->page_.StepUp());
    EXPECT_EQ(this->Shown(), NameRange(i, kRows));
  }
  EXPECT_FALSE(this->page_.StepUp());
  EXPECT_EQ(this->Shown(), NameRange(0, kRows));
}

TYPED_TEST(BrowsePageTest, PageAtAPosition) {
  this->Fill(50);
  struct Case {
    int name;          // record to show
    int first_shown;   // expected first row
    int expected_row;  // expected highlight row
  };
  const Case cases[] = {{0, 0, 1}, {20, 20, 1}, {37, 37, 1}, {38, 37, 2}, {49, 37, 13}};
  for (const Case& c : cases) {
    this->page_.FillAt(this->PositionOf(Name(c.name)));
    EXPECT_EQ(this->Shown(), NameRange(c.first_shown, kRows)) << c.name;
    EXPECT_EQ(this->page_.current_row(), c.expected_row) << c.name;
    EXPECT_EQ(this->HighlightedText(), Name(c.name));
  }
}

TYPED_TEST(BrowsePageTest, PageAtAPositionOnAKeyShorterThanAPage) {
  this->Fill(7);
  for (int name = 0; name < 7; ++name) {
    this->page_.FillAt(this->PositionOf(Name(name)));
    EXPECT_EQ(this->Shown(), NameRange(0, 7)) << name;
    EXPECT_EQ(this->HighlightedText(), Name(name));
  }
}

TYPED_TEST(BrowsePageTest, PageAtTheBufferKeyValue) {
  this->Fill(50);
  // Position 0: the first record not less than the key value in the buffer.
  this->names_.SetBufferName("N0020A");
  this->page_.FillAt(0);
  EXPECT_EQ(this->Shown(), NameRange(21, kRows));
  EXPECT_EQ(this->page_.current_row(), 1);
  this->names_.SetBufferName("ZZZ");
  this->page_.FillAt(0);
  EXPECT_EQ(this->Shown(), NameRange(50 - kRows, kRows));
  EXPECT_EQ(this->page_.current_row(), kRows);
}

TYPED_TEST(BrowsePageTest, DeleteOnRowFiveKeepsRowFive) {
  this->Fill(40);
  this->page_.FillFirst();
  this->page_.PageDown();  // names 13..25
  this->page_.set_current_row(5);
  ASSERT_EQ(this->HighlightedText(), Name(17));
  this->names_.Erase(this->HighlightedPosition());
  this->page_.Refresh(0);
  std::vector<std::string> expected = NameRange(13, 4);
  for (const std::string& name : NameRange(18, 9)) expected.push_back(name);
  EXPECT_EQ(this->Shown(), expected);
  EXPECT_EQ(this->page_.current_row(), 5);
  EXPECT_EQ(this->HighlightedText(), Name(18));
}

TYPED_TEST(BrowsePageTest, DeleteNearTheEndKeepsAFullPageAndTheRow) {
  this->Fill(30);
  this->page_.FillLast();  // names 17..29
  this->page_.set_current_row(5);
  this->names_.Erase(this->HighlightedPosition());  // N0021
  this->page_.Refresh(0);
  std::vector<std::string> expected = NameRange(16, 5);
  for (const std::string& name : NameRange(22, 8)) expected.push_back(name);
  EXPECT_EQ(this->Shown(), expected);
  EXPECT_EQ(this->page_.current_row(), 5);
}

TYPED_TEST(BrowsePageTest, RebuildSurvivesTheFirstRowsRecordBeingDeleted) {
  this->Fill(40);
  this->page_.FillAt(this->PositionOf(Name(10)));
  this->names_.Erase(this->FirstRowPosition());
  this->page_.Refresh(0);
  EXPECT_EQ(this->Shown(), NameRange(11, kRows));
}

TYPED_TEST(BrowsePageTest, AnotherStationsChangesShowAtTheNextFill) {
  this->Fill(30);
  this->page_.FillFirst();
  // Another station adds a record that sorts into the next page and deletes the record that
  // ends this page; PgDn must show both changes without skipping or repeating a record.
  this->names_.Add("N0013A");
  int32_t last = this->LastRowPosition();  // N0012
  this->names_.Erase(last);
  this->page_.PageDown();
  std::vector<std::string> expected = {"N0013", "N0013A"};
  for (const std::string& name : NameRange(14, 11)) expected.push_back(name);
  EXPECT_EQ(this->Shown(), expected);
  // A step down after the last row's record vanished still reads the record after it.
  this->names_.Erase(this->LastRowPosition());  // N0024
  ASSERT_TRUE(this->page_.StepDown());
  EXPECT_EQ(this->page_.rows().back().text, Name(25));
}

TYPED_TEST(BrowsePageTest, DuplicateKeysWalkInPositionOrder) {
  for (int i = 0; i < 20; ++i) this->names_.Add("SAME");
  this->page_.FillFirst();
  std::vector<int32_t> seen;
  for (const framework::PageRow& row : this->page_.rows()) seen.push_back(row.entry.position);
  this->page_.set_current_row(kRows);
  while (this->page_.StepDown()) seen.push_back(this->LastRowPosition());
  std::vector<int32_t> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i + 1;
  EXPECT_EQ(seen, expected);
}

TYPED_TEST(BrowsePageTest, RefreshOfTheCurrentRowRereadsIt) {
  this->Fill(20);
  this->page_.FillFirst();
  this->page_.set_current_row(3);
  this->names_.Rename(this->HighlightedPosition(), "N0002 RENAMED");
  this->page_.Refresh(framework::kRefreshCurrentRow);
  EXPECT_EQ(this->HighlightedText(), "N0002 RENAMED");
  EXPECT_EQ(this->page_.rows().size(), static_cast<size_t>(kRows));
  // When the row's record is gone the page is rebuilt instead, without it.
  this->names_.Erase(this->HighlightedPosition());
  this->page_.Refresh(framework::kRefreshCurrentRow);
  std::vector<std::string> expected = NameRange(0, 2);
  for (const std::string& name : NameRange(3, 11)) expected.push_back(name);
  EXPECT_EQ(this->Shown(), expected);
}

TYPED_TEST(BrowsePageTest, ARowWhoseSlotHoldsAnotherRecordNowCountsAsGone) {
  this->Fill(20);
  this->page_.FillFirst();
  this->page_.set_current_row(4);
  const int32_t slot = this->HighlightedPosition();  // N0003
  // Another station deletes the record and adds one that takes the freed slot.
  ASSERT_TRUE(this->names_.Erase(slot));
  ASSERT_EQ(this->names_.Add("N0003 OTHER"), slot);
  EXPECT_FALSE(this->page_.ReadHighlighted());
  EXPECT_EQ(this->names_.BufferName(), "");  // nothing of the other record to act on
  EXPECT_FALSE(this->page_.RefreshHighlightedRow());
  // The rebuilt page shows the file as it is; its row then reads back as itself.
  this->page_.Refresh(0);
  EXPECT_EQ(this->HighlightedText(), "N0003 OTHER");
  EXPECT_TRUE(this->page_.ReadHighlighted());
  EXPECT_EQ(this->names_.BufferName(), "N0003 OTHER");
}

// The same record changed in place by another station is still the row's record: it is read as
// it is now, so a key on the row acts on it at once, and the row shows it afresh.
TYPED_TEST(BrowsePageTest, ARowWhoseRecordWasChangedInPlaceIsReadAsItIsNow) {
  this->Fill(20);
  this->page_.FillFirst();
  this->page_.set_current_row(4);
  const int32_t slot = this->HighlightedPosition();  // N0003
  ASSERT_TRUE(this->names_.Rename(slot, "N0003 RENAMED"));
  EXPECT_TRUE(this->page_.ReadHighlighted());
  EXPECT_EQ(this->names_.BufferName(), "N0003 RENAMED");
  EXPECT_TRUE(this->page_.RefreshHighlightedRow());
  EXPECT_EQ(this->HighlightedText(), "N0003 RENAMED");
}

TYPED_TEST(BrowsePageTest, EmptyKey) {
  this->page_.FillFirst();
  EXPECT_TRUE(this->page_.empty());
  EXPECT_EQ(this->page_.highlighted(), nullptr);
  this->page_.FillLast();
  EXPECT_TRUE(this->page_.empty());
  EXPECT_FALSE(this->page_.StepDown());
  this->page_.PageDown();
  EXPECT_TRUE(this->page_.empty());
  this->page_.FillAt(0);
  EXPECT_TRUE(this->page_.empty());
}

}  // namespace
