// The browse page over a record file changed by another station, against the same page over the
// in-memory model, driven by one seeded series of moves and changes: after every step both must
// show the same rows with the highlight on the same row. The changes include adds, deletes and
// renames that move a record in key order, also of records on the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/browse_memory_cursor.h"
#include "framework/browse_page.h"
#include "framework/browse_record_cursor.h"
#include "table_files.h"

namespace {

// The 60 records added up front make six full pages of nine and a part page of six, so paging
// meets both ends of the key.
constexpr int kRows = 9;

// Duplicates are frequent, and so are names that differ only in case or accents (code page 437:
// E, É, e, é, N, Ñ, n, ñ, O).
std::string NameOf(uint32_t n) {
  static constexpr char kFirst[] = {'E', '\x90', 'e', '\x82', 'N', '\xA5', 'n', '\xA4', 'O'};
  char text[16];
  std::snprintf(text, sizeof text, "%c%03u", kFirst[(n / 400) % sizeof kFirst], n % 400);
  return text;
}

// The page's rows as text and record position.
std::vector<std::string> Rows(const framework::BrowsePage& page) {
  std::vector<std::string> rows;
  for (const framework::PageRow& row : page.rows()) {
    // The position tells duplicates apart: two records named K034 would otherwise look alike even
    // if the pages showed them in a different order.
    rows.push_back(row.text + "#" + std::to_string(row.entry.position));
  }
  return rows;
}

TEST(BrowseDifferential, RecordFileAndModelShowTheSamePages) {
  browse_test::TempFolder folder;
  std::unique_ptr<store::RecordFile> file =
      browse_test::OpenNew(folder.File("NAMES.DAT"), browse_test::NamesDecl());
  store::RecordFile station(folder.File("NAMES.DAT"), browse_test::NamesDecl());
  ASSERT_TRUE(station.Open(store::Access::kShared).ok());
  framework::RecordCursor record_cursor(*file, 0);
  framework::MemoryCursor model(framework::FirstComponentKind::Text);

  // For a blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased. For "K034  " it returns 3 and erase(4) drops the padding, which the model's text does
  // not have.
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  framework::BrowsePage on_file(record_cursor, kRows,
                                [&] { return trimmed(file->FieldAt(0).GetString()); });
  framework::BrowsePage on_model(model, kRows, [&] { return model.buffer().text; });

  // The fixed seed replays the same series on each run, so the step number in a failure message is
  // enough to reproduce it.
  std::mt19937 random(20261222);
  std::vector<int32_t> live;  // positions of the records there are
  auto add = [&] {
    std::string name = NameOf(random());
    station.ClearRecord();
    station.FieldAt(0).SetString(name);
    ASSERT_TRUE(station.Add().ok());
    int32_t position = model.Add({name, 0, ""});
    // One position in live addresses the same record in both stores, so the series makes sense
    // only while they hand out equal positions.
    ASSERT_EQ(station.CurrentPosition(), position);  // both reuse freed positions alike
    live.push_back(position);
  };
  for (int i = 0; i < 60; ++i) add();

  for (int step = 0; step < 1500; ++step) {
    int action = static_cast<int>(random() % 13);
    std::string what;
    switch (action) {
      case 0:
        what = "first";
        on_file.FillFirst();
        on_model.FillFirst();
        break;
      case 1:
        what = "last";
        on_file.FillLast();
        on_model.FillLast();
        break;
      case 2:
      case 3:
        what = "down";
        on_file.StepDown();
        on_model.StepDown();
        break;
      case 4:
        what = "up";
        on_file.StepUp();
        on_model.StepUp();
        break;
      case 5:
        what = "page down";
        on_file.PageDown();
        on_model.PageDown();
        break;
      case 6:
        what = "page up";
        on_file.PageUp();
        on_model.PageUp();
        break;
      case 7: {
        // The draw is made once and shared by both pages. An empty list gives 0 and avoids a
        // remainder by zero.
        int32_t position = live.empty() ? 0 : live[random() % live.size()];
        what = "at " + std::to_string(position);
        on_file.FillAt(position);
        on_model.FillAt(position);
        break;
      }
      case 8: {
        int row = 1 + static_cast<int>(random() % kRows);
        what = "row " + std::to_string(row);
        on_file.set_current_row(row);
        on_model.set_current_row(row);
        break;
      }
      case 9:
        what = "another station adds";
        add();
        break;
      case 10: {
        if (live.empty()) break;
        size_t index = random() % live.size();
        what = "another station deletes " + std::to_string(live[index]);
        // Get comes first because Delete takes no position and acts on the record just read.
        ASSERT_TRUE(station.Get(live[index]).ok());
        ASSERT_TRUE(station.Delete().ok());
        ASSERT_TRUE(model.Erase(live[index]));
        // This comes last, since the calls above still read live[index].
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
        break;
      }
      case 11: {
        if (live.empty()) break;
        int32_t position = live[random() % live.size()];
        std::string name = NameOf(random());
        what = "another station renames " + std::to_string(position) + " to " + name;
        ASSERT_TRUE(station.Get(position).ok());
        station.FieldAt(0).SetString(name);
        ASSERT_TRUE(station.Put().ok());
        // A rewrite moves the record in key order but keeps its position, so live needs no change.
        ASSERT_TRUE(model.Rewrite(position, {name, 0, ""}));
        break;
      }
      default:
        what = "refresh";
        on_file.Refresh(0);
        on_model.Refresh(0);
        break;
    }
    // Adds, deletes and renames do not touch the pages, so after them this compares rows kept from
    // an earlier fill; the change itself is tested by a later move or refresh.
    ASSERT_EQ(Rows(on_file), Rows(on_model)) << "step " << step << ": " << what;
    ASSERT_EQ(on_file.current_row(), on_model.current_row()) << "step " << step << ": " << what;
    ASSERT_LE(on_file.rows().size(), static_cast<size_t>(kRows));
  }
}

}  // namespace
