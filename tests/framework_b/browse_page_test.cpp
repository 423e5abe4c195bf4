// The browse page over the in-memory model: page fills, steps, refreshes, and changes made by
// another station showing at the next fill. Each expectation is computed from the sorted list of
// names, so the page is checked against an independent model of the key order.
#include "framework/browse_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/browse_memory_cursor.h"

namespace {

using framework::BrowsePage;
using framework::FirstComponentKind;
using framework::MemoryCursor;
using framework::MemoryRecord;

constexpr int kRows = 13;

std::string Name(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "N%04d", i);
  return text;
}

class BrowsePageTest : public ::testing::Test {
 protected:
  // count records named N0000..N(count-1), added in a rotated order so that record positions
  // and key order differ.
  void Fill(int count) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::rotate(order.begin(), order.begin() + count / 3, order.end());
    for (int i : order) cursor_.Add({Name(i), 0, ""});
  }
  // The page's row texts.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const framework::PageRow& row : page_.rows()) out.push_back(row.text);
    return out;
  }
  // Names first..first+count-1.
  static std::vector<std::string> Names(int first, int count) {
    std::vector<std::string> out;
    for (int i = first; i < first + count; ++i) out.push_back(Name(i));
    return out;
  }
  std::string HighlightedText() const {
    return page_.highlighted() ? page_.highlighted()->text : std::string("(none)");
  }
  int32_t PositionOf(const std::string& name) {
    cursor_.SeekFirstComponent(name);
    return cursor_.Next();
  }

  MemoryCursor cursor_{FirstComponentKind::Text};
  BrowsePage page_{cursor_, kRows, [this] { return cursor_.buffer().text; }};
};

TEST_F(BrowsePageTest, FirstAndLastPage) {
  Fill(300);
  page_.FillFirst();
  EXPECT_EQ(Shown(), Names(0, kRows));
  EXPECT_EQ(page_.current_row(), 1);
  page_.FillLast();
  EXPECT_EQ(Shown(), Names(300 - kRows, kRows));
  EXPECT_EQ(page_.current_row(), kRows);
  EXPECT_EQ(HighlightedText(), Name(299));
}

TEST_F(BrowsePageTest, PagingThroughTheWholeKeyAndBack) {
  Fill(100);  // 7 full pages and 9 rows
  page_.FillFirst();
  page_.set_current_row(4);
  for (int first = kRows; first + kRows <= 100; first += kRows) {
    page_.PageDown();
    EXPECT_EQ(Shown(), Names(first, kRows));
    EXPECT_EQ(page_.current_row(), 4);  // the highlight keeps its screen row
  }
  // The partial last page keeps earlier rows on top, so the page stays full.
  page_.PageDown();
  EXPECT_EQ(Shown(), Names(100 - kRows, kRows));
  page_.PageDown();
  EXPECT_EQ(Shown(), Names(100 - kRows, kRows));
  page_.PageUp();
  EXPECT_EQ(Shown(), Names(100 - 2 * kRows, kRows));
  for (int i = 0; i < 10; ++i) page_.PageUp();
  EXPECT_EQ(Shown(), Names(0, kRows));
}

TEST_F(BrowsePageTest, ExactlyOnePageStaysOnPageDown) {
  Fill(kRows);
  page_.FillFirst();
  page_.PageDown();
  EXPECT_EQ(Shown(), Names(0, kRows));
  page_.PageUp();
  EXPECT_EQ(Shown(), Names(0, kRows));
}

TEST_F(BrowsePageTest, StepsScrollByOneAndStopAtTheEnds) {
  Fill(20);
  page_.FillFirst();
  page_.set_current_row(kRows);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_TRUE(page_.StepDown());
    EXPECT_EQ(Shown(), Names(i, kRows));
    EXPECT_EQ(page_.current_row(), kRows);
    EXPECT_EQ(HighlightedText(), Name(i + kRows - 1));
  }
  EXPECT_FALSE(page_.StepDown());
  EXPECT_FALSE(page_.record_read());
  EXPECT_EQ(Shown(), Names(7, kRows));
  page_.set_current_row(1);
  for (int i = 6; i >= 0; --i) {
    EXPECT_TRUE(page_.StepUp());
    EXPECT_EQ(Shown(), Names(i, kRows));
  }
  EXPECT_FALSE(page_.StepUp());
  EXPECT_EQ(Shown(), Names(0, kRows));
}

TEST_F(BrowsePageTest, PageAtAPosition) {
  Fill(50);
  struct Case {
    int name;          // record to show
    int first_shown;   // expected first row
    int expected_row;  // expected highlight row
  };
  const Case cases[] = {{0, 0, 1}, {20, 20, 1}, {37, 37, 1}, {38, 37, 2}, {49, 37, 13}};
  for (const Case& c : cases) {
    page_.FillAt(PositionOf(Name(c.name)));
    EXPECT_EQ(Shown(), Names(c.first_shown, kRows)) << c.name;
    EXPECT_EQ(page_.current_row(), c.expected_row) << c.name;
    EXPECT_EQ(HighlightedText(), Name(c.name));
  }
}

TEST_F(BrowsePageTest, PageAtTheBufferKeyValue) {
  Fill(50);
  // Position 0: the first record not less than the key value in the buffer.
  cursor_.buffer() = {"N0020A", 0, ""};
  page_.FillAt(0);
  EXPECT_EQ(Shown(), Names(21, kRows));
  EXPECT_EQ(page_.current_row(), 1);
  cursor_.buffer() = {"ZZZ", 0, ""};
  page_.FillAt(0);
  EXPECT_EQ(Shown(), Names(50 - kRows, kRows));
  EXPECT_EQ(page_.current_row(), kRows);
}

TEST_F(BrowsePageTest, DeleteOnRowFiveKeepsRowFive) {
  Fill(40);
  page_.FillFirst();
  page_.PageDown();  // names 13..25
  page_.set_current_row(5);
  ASSERT_EQ(HighlightedText(), Name(17));
  cursor_.Erase(page_.highlighted()->entry.position);
  page_.Refresh(0);
  std::vector<std::string> expected = Names(13, 4);
  for (const std::string& name : Names(18, 9)) expected.push_back(name);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(page_.current_row(), 5);
  EXPECT_EQ(HighlightedText(), Name(18));
}

TEST_F(BrowsePageTest, DeleteNearTheEndKeepsAFullPageAndTheRow) {
  Fill(30);
  page_.FillLast();  // names 17..29
  page_.set_current_row(5);
  cursor_.Erase(page_.highlighted()->entry.position);  // N0021
  page_.Refresh(0);
  std::vector<std::string> expected = Names(16, 5);
  for (const std::string& name : Names(22, 8)) expected.push_back(name);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(page_.current_row(), 5);
}

TEST_F(BrowsePageTest, RebuildSurvivesTheFirstRowsRecordBeingDeleted) {
  Fill(40);
  page_.FillAt(PositionOf(Name(10)));
  cursor_.Erase(page_.rows().front().entry.position);
  page_.Refresh(0);
  EXPECT_EQ(Shown(), Names(11, kRows));
}

TEST_F(BrowsePageTest, AnotherStationsChangesShowAtTheNextFill) {
  Fill(30);
  page_.FillFirst();
  // Another station adds a record that sorts into the next page and deletes the record that
  // ends this page; PgDn must show both changes without skipping or repeating a record.
  cursor_.Add({"N0013A", 0, ""});
  int32_t last = page_.rows().back().entry.position;  // N0012
  cursor_.Erase(last);
  page_.PageDown();
  std::vector<std::string> expected = {"N0013", "N0013A"};
  for (const std::string& name : Names(14, 11)) expected.push_back(name);
  EXPECT_EQ(Shown(), expected);
  // A step down after the last row's record vanished still reads the record after it.
  cursor_.Erase(page_.rows().back().entry.position);  // N0024
  ASSERT_TRUE(page_.StepDown());
  EXPECT_EQ(page_.rows().back().text, Name(25));
}

TEST_F(BrowsePageTest, DuplicateKeysWalkInPositionOrder) {
  for (int i = 0; i < 20; ++i) cursor_.Add({"SAME", 0, ""});
  page_.FillFirst();
  std::vector<int32_t> seen;
  for (const framework::PageRow& row : page_.rows()) seen.push_back(row.entry.position);
  page_.set_current_row(kRows);
  while (page_.StepDown()) seen.push_back(page_.rows().back().entry.position);
  std::vector<int32_t> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i + 1;
  EXPECT_EQ(seen, expected);
}

TEST_F(BrowsePageTest, RefreshOfTheCurrentRowRereadsIt) {
  Fill(20);
  page_.FillFirst();
  page_.set_current_row(3);
  cursor_.Rewrite(page_.highlighted()->entry.position, {"N0002 RENAMED", 0, ""});
  page_.Refresh(framework::kRefreshCurrentRow);
  EXPECT_EQ(HighlightedText(), "N0002 RENAMED");
  EXPECT_EQ(page_.rows().size(), static_cast<size_t>(kRows));
  // When the row's record is gone the page is rebuilt instead, without it.
  cursor_.Erase(page_.highlighted()->entry.position);
  page_.Refresh(framework::kRefreshCurrentRow);
  std::vector<std::string> expected = Names(0, 2);
  for (const std::string& name : Names(3, 11)) expected.push_back(name);
  EXPECT_EQ(Shown(), expected);
}

TEST_F(BrowsePageTest, EmptyKey) {
  page_.FillFirst();
  EXPECT_TRUE(page_.empty());
  EXPECT_EQ(page_.highlighted(), nullptr);
  page_.FillLast();
  EXPECT_TRUE(page_.empty());
  EXPECT_FALSE(page_.StepDown());
  page_.PageDown();
  EXPECT_TRUE(page_.empty());
  page_.FillAt(0);
  EXPECT_TRUE(page_.empty());
}

}  // namespace
