// One movement of a browse table over the tape file's date key: a step down, a page down, a
// locator jump to a date and a drag of the scroll-bar thumb to a row, each followed by the
// thumb's place for the highlighted record (what the table does at every turn of its loop).
// The same movements are done in SQLite on the same records with an index on the same order,
// the thumb's place there being a count of the entries before the highlighted one. The first
// argument is the record count (10^4 and 10^6); the SQLite runs have a second one, 1 with the
// thumb's count and 0 without it (the movement alone).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/store_setup.h"
#include "framework/browse_page.h"
#include "framework/browse_record_cursor.h"
#include "framework/browse_scroll_bar.h"
#include "platform/dates/dates.h"
#include "platform/store/record_file.h"
#include "sermora/records.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr int kPageRows = 17;  // the tape table's page
constexpr int32_t kFirstDay = 40000;
constexpr int32_t kDays = 60000;
const char* const kTimes[] = {"8:00am", "9:30am", "10:30am", "11:00AM", "6:00pm", "7:30pm"};

// The catalog's own tape declaration, so the figures are for the records the program keeps.
store::FileDecl TapesDecl() { return sermora::TapesDecl(); }

struct Tape {
  int32_t date;
  const char* time;
  std::string title;
};

Tape MakeTape(uint64_t i) {
  std::mt19937_64 random(i * 7919 + 1);
  return {static_cast<int32_t>(kFirstDay + random() % kDays), kTimes[random() % 6],
          "Sermon number " + std::to_string(i)};
}

// A folder of the benchmark's files, in a folder of this run that is removed when it ends.
std::string Folder(const std::string& name) {
  static const test_support::ScratchFolder run("browse-bench");
  return run.Subfolder(name);
}

// ---- The record store through the browse engine ---------------------------------------------

struct StoreTable {
  std::unique_ptr<store::RecordFile> file;
  std::unique_ptr<framework::RecordCursor> cursor;
  std::unique_ptr<framework::BrowsePage> page;
  framework::ScrollBarPlace bar = framework::PlaceScrollBar(7, kPageRows, 1, 80, false, 0);
  int64_t thumb_sum = 0;  // keeps the thumb's work from being optimised away

  // The thumb for the highlighted record, as the table computes it before each accept step.
  void Thumb() {
    const framework::PageRow* row = page->highlighted();
    int64_t ordinal = row ? cursor->Ordinal(row->entry.position) : 0;
    thumb_sum += framework::ThumbRow(bar, ordinal, cursor->Count());
  }
};

StoreTable& StoreOf(int64_t n) {
  static std::map<int64_t, std::unique_ptr<StoreTable>> tables;
  auto& table = tables[n];
  if (!table) {
    table = std::make_unique<StoreTable>();
    std::string folder = Folder("s" + std::to_string(n));
    table->file = std::make_unique<store::RecordFile>(folder + "/TAPES.DAT", TapesDecl());
    store::RecordFile& file = *table->file;
    RequireStore(file.Create(), "create");
    RequireStore(file.Open(store::Access::kExclusive), "open");
    for (int64_t i = 0; i < n; ++i) {
      Tape tape = MakeTape(static_cast<uint64_t>(i));
      file.ClearRecord();
      file.FieldAt(0).SetLong(tape.date);
      file.FieldAt(1).SetString(tape.time);
      file.FieldAt(3).SetString(tape.title);
      RequireStore(file.Add(), "add");
    }
    RequireStore(file.Close(), "close");
    RequireStore(file.Open(store::Access::kShared), "open");
    table->cursor = std::make_unique<framework::RecordCursor>(file, 0);
    table->cursor->RequestCache(0.25);
    table->page = std::make_unique<framework::BrowsePage>(*table->cursor, kPageRows, [&file] {
      return dates::FormatDate(static_cast<int32_t>(file.FieldAt(0).GetLong()), 1) + "  " +
             file.FieldAt(1).GetString();
    });
  }
  return *table;
}

void BM_StoreStepDown(benchmark::State& state) {
  StoreTable& table = StoreOf(state.range(0));
  table.page->FillFirst();
  table.page->set_current_row(kPageRows);
  for (auto _ : state) {
    if (!table.page->StepDown()) table.page->FillFirst();  // at the end: start again
    table.Thumb();
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_StorePageDown(benchmark::State& state) {
  StoreTable& table = StoreOf(state.range(0));
  table.page->FillAt(0);
  int32_t last = 0;
  for (auto _ : state) {
    table.page->PageDown();
    int32_t now = table.page->rows().back().entry.position;
    if (now == last) table.page->FillFirst();  // on the last page: start again
    last = now;
    table.Thumb();
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_StoreLocatorJump(benchmark::State& state) {
  StoreTable& table = StoreOf(state.range(0));
  std::mt19937 random(42);
  for (auto _ : state) {
    int32_t day = kFirstDay + static_cast<int32_t>(random() % kDays);
    table.cursor->SeekFirstComponent(std::to_string(day));
    int32_t found = table.cursor->Next();
    if (found != 0) {
      framework::CursorEntry entry = table.cursor->CurrentEntry();
      table.cursor->SeekEntry(entry);
      table.page->FillFromWalk(found);
    }
    table.Thumb();
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_StoreThumbDrag(benchmark::State& state) {
  StoreTable& table = StoreOf(state.range(0));
  std::mt19937 random(42);
  for (auto _ : state) {
    int row = table.bar.top + 1 + static_cast<int>(random() % (table.bar.range() + 1));
    int64_t entry = framework::EntryForThumb(table.bar, row, table.cursor->Count());
    table.cursor->SeekOrdinal(entry);
    int32_t found = table.cursor->Next();
    if (found != 0) {
      table.cursor->SeekEntry(table.cursor->CurrentEntry());
      table.page->FillFromWalk(found);
    }
    table.Thumb();
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

// ---- SQLite: the same movements as queries ----------------------------------------------------

struct SqlTable {
  sqlite3* db = nullptr;
  sqlite3_stmt* after = nullptr;   // the page after an entry
  sqlite3_stmt* at_day = nullptr;  // the page from the first entry of a day on
  sqlite3_stmt* nth = nullptr;     // the page from the n-th entry on
  sqlite3_stmt* before = nullptr;  // how many entries come before an entry (the thumb)
  sqlite3_stmt* count = nullptr;
  // The page as (date, time, rowid) of its rows.
  struct Row {
    int64_t date;
    std::string time;
    int64_t rowid;
  };
  std::vector<Row> rows;
  int64_t thumb_sum = 0;

  void ReadPage(sqlite3_stmt* statement) {
    rows.clear();
    while (sqlite3_step(statement) == SQLITE_ROW) {
      rows.push_back({sqlite3_column_int64(statement, 0),
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                      sqlite3_column_int64(statement, 2)});
    }
    sqlite3_reset(statement);
  }
  bool with_thumb = true;
  void Thumb(const Row& highlighted) {
    if (!with_thumb) return;
    sqlite3_bind_int64(before, 1, highlighted.date);
    sqlite3_bind_text(before, 2, highlighted.time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(before, 3, highlighted.rowid);
    sqlite3_step(before);
    int64_t ordinal = sqlite3_column_int64(before, 0) + 1;
    sqlite3_reset(before);
    sqlite3_step(count);
    int64_t total = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    thumb_sum += ordinal * 10 / (total ? total : 1);
  }
  void PageAfter(const Row& row, int limit) {
    sqlite3_bind_int64(after, 1, row.date);
    sqlite3_bind_text(after, 2, row.time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(after, 3, row.rowid);
    sqlite3_bind_int(after, 4, limit);
    ReadPage(after);
  }
};

SqlTable& SqlOf(int64_t n) {
  static std::map<int64_t, std::unique_ptr<SqlTable>> tables;
  auto& table = tables[n];
  if (!table) {
    table = std::make_unique<SqlTable>();
    std::string path = Folder("q" + std::to_string(n)) + "/tapes.db";
    sqlite3_open(path.c_str(), &table->db);
    sqlite3* db = table->db;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE tapes(date INTEGER, time TEXT, utime TEXT, speaker TEXT, "
                 "title TEXT, category TEXT, setno1 TEXT, setno2 TEXT);"
                 "CREATE INDEX datek1 ON tapes(date, utime);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tapes(date, time, utime, title) VALUES(?, ?, upper(?), ?)",
                       -1, &insert, nullptr);
    for (int64_t i = 0; i < n; ++i) {
      Tape tape = MakeTape(static_cast<uint64_t>(i));
      sqlite3_bind_int(insert, 1, tape.date);
      sqlite3_bind_text(insert, 2, tape.time, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, tape.time, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, tape.title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The upper-cased time in its own column, so the index serves the order (the rowid ends
    // every index entry, as the record position ends every entry of our keys).
    const char* select = "SELECT date, utime, rowid FROM tapes ";
    const char* order = " ORDER BY date, utime, rowid LIMIT ?";
    sqlite3_prepare_v2(
        db, (std::string(select) + "WHERE (date, utime, rowid) > (?, ?, ?)" + order).c_str(), -1,
        &table->after, nullptr);
    sqlite3_prepare_v2(db, (std::string(select) + "WHERE date >= ?" + order).c_str(), -1,
                       &table->at_day, nullptr);
    sqlite3_prepare_v2(db, (std::string(select) + order + " OFFSET ?").c_str(), -1, &table->nth,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tapes WHERE (date, utime, rowid) < (?, ?, ?)", -1,
                       &table->before, nullptr);
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tapes", -1, &table->count, nullptr);
  }
  return *table;
}

void FirstPage(SqlTable& table) {
  sqlite3_bind_int(table.nth, 1, kPageRows);
  sqlite3_bind_int(table.nth, 2, 0);
  table.ReadPage(table.nth);
}

void BM_SqliteStepDown(benchmark::State& state) {
  SqlTable& table = SqlOf(state.range(0));
  table.with_thumb = state.range(1) != 0;
  FirstPage(table);
  std::vector<SqlTable::Row> page = table.rows;
  for (auto _ : state) {
    table.PageAfter(page.back(), 1);
    if (table.rows.empty()) {
      FirstPage(table);
      page = table.rows;
    } else {
      page.erase(page.begin());
      page.push_back(table.rows[0]);
    }
    table.Thumb(page.back());
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_SqlitePageDown(benchmark::State& state) {
  SqlTable& table = SqlOf(state.range(0));
  table.with_thumb = state.range(1) != 0;
  FirstPage(table);
  for (auto _ : state) {
    SqlTable::Row last = table.rows.back();
    table.PageAfter(last, kPageRows);
    if (table.rows.empty()) FirstPage(table);
    table.Thumb(table.rows.front());
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_SqliteLocatorJump(benchmark::State& state) {
  SqlTable& table = SqlOf(state.range(0));
  table.with_thumb = state.range(1) != 0;
  std::mt19937 random(42);
  for (auto _ : state) {
    sqlite3_bind_int(table.at_day, 1, kFirstDay + static_cast<int32_t>(random() % kDays));
    sqlite3_bind_int(table.at_day, 2, kPageRows);
    table.ReadPage(table.at_day);
    if (table.rows.empty()) FirstPage(table);
    table.Thumb(table.rows.front());
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

void BM_SqliteThumbDrag(benchmark::State& state) {
  SqlTable& table = SqlOf(state.range(0));
  table.with_thumb = state.range(1) != 0;
  std::mt19937 random(42);
  for (auto _ : state) {
    int64_t entry = static_cast<int64_t>(random() % 11) * state.range(0) / 10;
    sqlite3_bind_int(table.nth, 1, kPageRows);
    sqlite3_bind_int64(table.nth, 2, entry);
    table.ReadPage(table.nth);
    if (table.rows.empty()) FirstPage(table);
    table.Thumb(table.rows.front());
  }
  benchmark::DoNotOptimize(table.thumb_sum);
}

}  // namespace

BENCHMARK(BM_StoreStepDown)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteStepDown)
    ->ArgsProduct({{10'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorePageDown)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlitePageDown)
    ->ArgsProduct({{10'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreLocatorJump)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteLocatorJump)
    ->ArgsProduct({{10'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreThumbDrag)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteThumbDrag)
    ->ArgsProduct({{10'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
