// The record store and SQLite on the same tape records with the same two keys. Every write
// (add, change, delete, renaming a category on a fortieth of the records) runs against SQLite at
// synchronous=FULL in WAL and in rollback-journal mode, as durable as the store, which syncs
// every change, and at WAL synchronous=NORMAL for reference, one transaction per write, on the
// same records at the same positions. Reads: a seek followed by 17 reads (one table page), the
// ordinal position of a record and positioning at the n-th entry; then a rebuild of all keys and
// opening a clean file. Arguments are the record counts: 10^4 and 10^6, or those listed in
// $STORE_BENCH_SIZES (such as "10000,100000,1000000,10000000" for the growth plot).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "bench/store_setup.h"
#include "platform/store/bulk_append.h"
#include "platform/store/record_file.h"
#include "sermora/records.h"
#include "tests/support/scratch_folder.h"

namespace {

// The catalog's own tape declaration, so the figures are for the records the program keeps.
store::FileDecl TapesDecl() { return sermora::TapesDecl(); }

struct Tape {
  int32_t date;
  std::string time, title, category;
};

Tape MakeTape(uint64_t i) {
  std::mt19937_64 random(i * 7919 + 1);
  const char* times[] = {"8:00am", "9:30am", "10:30am", "11:00AM", "6:00pm", "7:30pm"};
  return {static_cast<int32_t>(40000 + random() % 60000), times[random() % 6],
          "Sermon number " + std::to_string(i), "CATEGORY " + std::to_string(random() % 40)};
}

// A folder of this run, made before any file in it is opened and so removed only after the last
// one is closed; none when $STORE_BENCH_DIR names a folder to keep the files in instead, for later
// runs to reuse (so a profile can leave out the set-up).
const char* KeptFolder() {
  const char* kept = ::getenv("STORE_BENCH_DIR");
  return kept && *kept ? kept : nullptr;
}
const std::unique_ptr<test_support::ScratchFolder> run_folder =
    KeptFolder() ? nullptr : std::make_unique<test_support::ScratchFolder>("store-bench");

// Where the prepared files live.
std::string BaseFolder() { return run_folder ? run_folder->path() : std::string(KeptFolder()); }

std::string Folder(const std::string& name) {
  std::string path = BaseFolder() + "/" + name;
  std::filesystem::create_directories(path);
  return path;
}

void Fill(store::RecordFile& file, const Tape& tape) {
  file.ClearRecord();
  file.FieldAt(0).SetLong(tape.date);
  file.FieldAt(1).SetString(tape.time);
  file.FieldAt(3).SetString(tape.title);
  file.FieldAt(4).SetString(tape.category);
}

// One prepared store file of exactly n records per size, open shared for the whole run, record i
// at position i + 1 in random key order. It is made in one import (its keys built once at the
// end), as a synced add per record would take most of an hour at 10^6. The benchmarks that
// change a file work on a copy, so every other one sees exactly the prepared n records.
store::RecordFile& StoreOf(int64_t n) {
  static std::map<int64_t, std::unique_ptr<store::RecordFile>> files;
  auto& file = files[n];
  if (!file) {
    file = std::make_unique<store::RecordFile>(Folder("s" + std::to_string(n)) + "/TAPES.DAT",
                                               TapesDecl());
    (void)file->Create();  // refused when a kept file is there, which the open next checks
    const bool ready = file->Open(store::Access::kShared).ok() && file->RecordCount().value == n;
    (void)file->Close();  // nothing was written
    if (!ready) {
      std::filesystem::remove_all(BaseFolder() + "/s" + std::to_string(n));
      Folder("s" + std::to_string(n));
      RequireStore(file->Create(), "create");
      RequireStore(file->Open(store::Access::kExclusive), "open");
      {
        store::BulkAppend append(*file);
        RequireStore(append.Begin(false), "import");
        for (int64_t i = 0; i < n; ++i) {
          Fill(*file, MakeTape(static_cast<uint64_t>(i)));
          RequireStore(append.Append(file->Record()), "import");
        }
        RequireStore(append.Commit(), "import");
      }
      RequireStore(file->Close(), "close");
    }
    RequireStore(file->Open(store::Access::kShared), "open");
  }
  return *file;
}

// A fresh copy of the prepared store file of n records, for a benchmark that changes it.
std::string StoreCopyOf(int64_t n) {
  const std::string from = StoreOf(n).path();
  const std::string folder = Folder("copy-s" + std::to_string(n));
  std::filesystem::remove_all(folder);
  std::filesystem::copy(std::filesystem::path(from).parent_path(), folder);
  return folder + "/TAPES.DAT";
}

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int64_t SqliteCount(sqlite3* db) {
  sqlite3_stmt* count = nullptr;
  int64_t rows = -1;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tapes", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW) {
    rows = sqlite3_column_int64(count, 0);
  }
  sqlite3_finalize(count);
  return rows;
}

// How a benchmark's SQLite copy commits. FULL syncs the log (WAL) or the journal and the database
// (rollback) at every commit: a commit then survives a power cut, as a store change does.
enum class Durability { kWalFull, kRollbackFull, kWalNormal };

const char* Pragmas(Durability durability) {
  switch (durability) {
    case Durability::kWalFull:
      return "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
    case Durability::kRollbackFull:
      return "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
    case Durability::kWalNormal:
      return "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
  }
  return "";
}

// The prepared files are only read after their set-up, so they need no syncs.
sqlite3* OpenSqlite(const std::string& path, const char* pragmas) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, pragmas);
  return db;
}

const char kPreparedPragmas[] = "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;";

// The same n records in SQLite, in the same order (record i has rowid i + 1, as its store
// position), in one transaction.
sqlite3* SqliteOf(int64_t n) {
  static std::map<int64_t, sqlite3*> dbs;
  sqlite3*& db = dbs[n];
  if (!db) {
    const std::string path = Folder("q" + std::to_string(n)) + "/tapes.db";
    db = OpenSqlite(path, kPreparedPragmas);
    if (SqliteCount(db) == n) return db;
    sqlite3_close(db);
    std::filesystem::remove_all(BaseFolder() + "/q" + std::to_string(n));
    db = OpenSqlite(Folder("q" + std::to_string(n)) + "/tapes.db", kPreparedPragmas);
    Exec(db,
         "CREATE TABLE tapes(date INTEGER, time TEXT, speaker TEXT, title TEXT, category TEXT,"
         " setno1 TEXT, setno2 TEXT);"
         "CREATE INDEX datek1 ON tapes(date, time COLLATE NOCASE);"
         "CREATE INDEX categoryk1 ON tapes(category COLLATE NOCASE, date);");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert;
    sqlite3_prepare_v2(db, "INSERT INTO tapes VALUES(?,?,'',?,?,'','')", -1, &insert, nullptr);
    for (int64_t i = 0; i < n; ++i) {
      Tape t = MakeTape(static_cast<uint64_t>(i));
      sqlite3_bind_int(insert, 1, t.date);
      sqlite3_bind_text(insert, 2, t.time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, t.title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, t.category.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
  }
  return db;
}

// A fresh copy of the prepared SQLite file of n records, committing as asked; the caller closes
// it.
sqlite3* SqliteCopyOf(int64_t n, Durability durability) {
  Exec(SqliteOf(n), "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string folder = Folder("copy-q" + std::to_string(n));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(BaseFolder() + "/q" + std::to_string(n) + "/tapes.db",
                             folder + "/tapes.db");
  return OpenSqlite(folder + "/tapes.db", Pragmas(durability));
}

// Binds a tape to an INSERT of (rowid, date, time, title, category).
void BindTape(sqlite3_stmt* insert, int64_t rowid, const Tape& t) {
  sqlite3_bind_int64(insert, 1, rowid);
  sqlite3_bind_int(insert, 2, t.date);
  sqlite3_bind_text(insert, 3, t.time.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 4, t.title.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 5, t.category.c_str(), -1, SQLITE_TRANSIENT);
}

const char kInsert[] =
    "INSERT INTO tapes(rowid, date, time, speaker, title, category, setno1,"
    " setno2) VALUES(?,?,?,'',?,?,'','')";

// Both sides add the same new tapes, numbered from here.
constexpr uint64_t kFirstNewTape = 1u << 30;

void BM_StoreAdd(benchmark::State& state) {
  store::RecordFile file(StoreCopyOf(state.range(0)), TapesDecl());
  RequireStore(file.Open(store::Access::kShared), "open");
  uint64_t i = kFirstNewTape;
  for (auto _ : state) {
    Fill(file, MakeTape(i++));
    if (!file.Add().ok()) state.SkipWithError("add failed");
  }
}

void BM_SqliteAdd(benchmark::State& state, Durability durability) {
  sqlite3* db = SqliteCopyOf(state.range(0), durability);
  sqlite3_stmt* insert;
  sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
  uint64_t i = kFirstNewTape;
  for (auto _ : state) {
    Exec(db, "BEGIN");
    BindTape(insert, state.range(0) + 1 + static_cast<int64_t>(i - kFirstNewTape), MakeTape(i));
    ++i;
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(insert);
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// One record's title rewritten in place (no key changes), as a form save of a small edit; both
// sides change the same records.
void BM_StoreChange(benchmark::State& state) {
  store::RecordFile file(StoreCopyOf(state.range(0)), TapesDecl());
  RequireStore(file.Open(store::Access::kShared), "open");
  std::mt19937 random(7);
  const auto n = static_cast<uint32_t>(state.range(0));
  uint64_t i = 0;
  for (auto _ : state) {
    if (!file.Get(static_cast<int32_t>(1 + random() % n)).ok()) state.SkipWithError("get failed");
    file.FieldAt(3).SetString("changed " + std::to_string(i++));
    if (!file.Put().ok()) state.SkipWithError("change failed");
  }
}

void BM_SqliteChange(benchmark::State& state, Durability durability) {
  sqlite3* db = SqliteCopyOf(state.range(0), durability);
  sqlite3_stmt* update;
  sqlite3_prepare_v2(db, "UPDATE tapes SET title = ? WHERE rowid = ?", -1, &update, nullptr);
  std::mt19937 random(7);
  const auto n = static_cast<uint32_t>(state.range(0));
  uint64_t i = 0;
  for (auto _ : state) {
    Exec(db, "BEGIN");
    const int64_t rowid = 1 + random() % n;
    const std::string title = "changed " + std::to_string(i++);
    sqlite3_bind_text(update, 1, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, rowid);
    if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("update failed");
    sqlite3_reset(update);
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

// One record deleted, the same records on both sides. Between deletes, untimed, the record is
// added back (the store reuses the freed slot, SQLite the rowid), so the file keeps its n
// records however many rounds the timer asks for.
void BM_StoreDelete(benchmark::State& state) {
  store::RecordFile file(StoreCopyOf(state.range(0)), TapesDecl());
  RequireStore(file.Open(store::Access::kShared), "open");
  std::mt19937 random(11);
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    const auto position = static_cast<int32_t>(1 + random() % n);
    if (!file.Get(position).ok() || !file.Delete().ok()) state.SkipWithError("delete failed");
    state.PauseTiming();
    Fill(file, MakeTape(static_cast<uint64_t>(position - 1)));
    if (!file.Add().ok() || file.CurrentPosition() != position) {
      state.SkipWithError("add back failed");
    }
    state.ResumeTiming();
  }
}

void BM_SqliteDelete(benchmark::State& state, Durability durability) {
  sqlite3* db = SqliteCopyOf(state.range(0), durability);
  sqlite3_stmt* remove;
  sqlite3_stmt* insert;
  sqlite3_prepare_v2(db, "DELETE FROM tapes WHERE rowid = ?", -1, &remove, nullptr);
  sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
  std::mt19937 random(11);
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    const int64_t rowid = 1 + random() % n;
    Exec(db, "BEGIN");
    sqlite3_bind_int64(remove, 1, rowid);
    if (sqlite3_step(remove) != SQLITE_DONE || sqlite3_changes(db) != 1) {
      state.SkipWithError("delete failed");
    }
    sqlite3_reset(remove);
    Exec(db, "COMMIT");
    state.PauseTiming();
    Exec(db, "BEGIN");
    BindTape(insert, rowid, MakeTape(static_cast<uint64_t>(rowid - 1)));
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("add back failed");
    sqlite3_reset(insert);
    Exec(db, "COMMIT");
    state.ResumeTiming();
  }
  sqlite3_finalize(remove);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// One table page: seek a random date and read that record and the 17 after it.
void SeekAndRead17(store::RecordFile& file, std::mt19937& random) {
  file.ClearRecord();
  file.FieldAt(0).SetLong(static_cast<int32_t>(40000 + random() % 60000));
  RequireStore(file.SetKeyToValue(0), "seek");
  // The key's end comes before 18 records for the last dates; the page is then shorter.
  for (int i = 0; i < 18 && file.Next().ok(); ++i) {
  }
  benchmark::DoNotOptimize(file.Record().data());
}

void BM_StoreSeekAndRead17(benchmark::State& state) {
  store::RecordFile& file = StoreOf(state.range(0));
  std::mt19937 random(5);
  for (auto _ : state) SeekAndRead17(file, random);
}

// The same page read as a table fills it: inside one read scope.
void BM_StoreSeekAndRead17InReadScope(benchmark::State& state) {
  store::RecordFile& file = StoreOf(state.range(0));
  std::mt19937 random(5);
  for (auto _ : state) {
    store::RecordFile::ReadScope scope(file);
    SeekAndRead17(file, random);
  }
}

void BM_SqliteSeekAndRead17(benchmark::State& state) {
  sqlite3* db = SqliteOf(state.range(0));
  sqlite3_stmt* select;
  sqlite3_prepare_v2(db,
                     "SELECT rowid,* FROM tapes WHERE date >= ? ORDER BY date, time COLLATE "
                     "NOCASE LIMIT 18",
                     -1, &select, nullptr);
  std::mt19937 random(5);
  for (auto _ : state) {
    sqlite3_bind_int(select, 1, static_cast<int>(40000 + random() % 60000));
    while (sqlite3_step(select) == SQLITE_ROW)
      benchmark::DoNotOptimize(sqlite3_column_int(select, 1));
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
}

void BM_StoreOrdinalAndNth(benchmark::State& state) {
  store::RecordFile& file = StoreOf(state.range(0));
  std::mt19937 random(9);
  const int64_t n = file.RecordCount().value;
  for (auto _ : state) {
    if (!file.SetKeyToOrdinal(0, 1 + static_cast<int64_t>(random() % n)).ok() ||
        !file.Next().ok()) {
      state.SkipWithError("positioning failed");
    }
    benchmark::DoNotOptimize(file.OrdinalPosition(0).value);
  }
}

void BM_SqliteOrdinalAndNth(benchmark::State& state) {
  sqlite3* db = SqliteOf(state.range(0));
  sqlite3_stmt* nth;
  sqlite3_stmt* rank;
  sqlite3_prepare_v2(
      db, "SELECT date, time FROM tapes ORDER BY date, time COLLATE NOCASE LIMIT 1 OFFSET ?", -1,
      &nth, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT COUNT(*) FROM tapes WHERE date < ?1 OR (date = ?1 AND time < ?2 "
                     "COLLATE NOCASE)",
                     -1, &rank, nullptr);
  std::mt19937 random(9);
  const int64_t n = state.range(0);
  for (auto _ : state) {
    sqlite3_bind_int64(nth, 1, static_cast<int64_t>(random() % n));
    sqlite3_step(nth);
    sqlite3_bind_int(rank, 1, sqlite3_column_int(nth, 0));
    sqlite3_bind_text(rank, 2, reinterpret_cast<const char*>(sqlite3_column_text(nth, 1)), -1,
                      SQLITE_TRANSIENT);
    sqlite3_reset(nth);
    sqlite3_step(rank);
    benchmark::DoNotOptimize(sqlite3_column_int64(rank, 0));
    sqlite3_reset(rank);
  }
  sqlite3_finalize(nth);
  sqlite3_finalize(rank);
}

void BM_StoreRebuild(benchmark::State& state) {
  store::RecordFile file(StoreCopyOf(state.range(0)), TapesDecl());
  RequireStore(file.Open(store::Access::kExclusive), "open");
  for (auto _ : state) {
    if (!file.Build().ok()) state.SkipWithError("build failed");
  }
  RequireStore(file.Close(), "close");
}

void BM_SqliteReindex(benchmark::State& state) {
  sqlite3* db = SqliteCopyOf(state.range(0), Durability::kWalFull);
  for (auto _ : state) Exec(db, "REINDEX tapes");
  sqlite3_close(db);
}

void BM_StoreOpenClean(benchmark::State& state) {
  store::RecordFile& shared = StoreOf(state.range(0));
  store::RecordFile file(shared.path(), TapesDecl());
  for (auto _ : state) {
    if (!file.Open(store::Access::kShared).ok() || !file.Close().ok()) {
      state.SkipWithError("open failed");
    }
  }
}

// The record counts: $STORE_BENCH_SIZES (comma-separated) or 10^4 and 10^6.
std::vector<int64_t> BenchSizes() {
  std::vector<int64_t> sizes;
  const char* listed = ::getenv("STORE_BENCH_SIZES");
  std::istringstream in(listed && *listed ? listed : "10000,1000000");
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) sizes.push_back(std::stoll(item));
  }
  return sizes;
}
const std::vector<int64_t> kSizes = BenchSizes();

// The category of every record of one category changed, back and forth, through the category
// key: each record read held and rewritten, as the program's cascade does.
void StoreRenameCategory(benchmark::State& state, bool in_batch) {
  store::RecordFile file(StoreCopyOf(state.range(0)), TapesDecl());
  RequireStore(file.Open(store::Access::kShared), "open");
  const std::string names[2] = {"CATEGORY 7", "CATEGORY 7 MOVED"};
  int from = 0;
  int64_t renamed = 0;
  for (auto _ : state) {
    std::optional<store::RecordFile::ChangeBatch> batch;
    if (in_batch) batch.emplace(file);
    file.ClearRecord();
    file.FieldAt(4).SetString(names[from]);
    RequireStore(file.SetKeyToValue(1), "seek");
    for (;;) {
      RequireStore(file.Hold(0), "hold");
      if (!file.Next().ok()) break;
      std::string category = file.FieldAt(4).GetString();
      category.erase(category.find_last_not_of(' ') + 1);
      if (category != names[from]) {
        RequireStore(file.Release(), "release");
        break;
      }
      file.FieldAt(4).SetString(names[1 - from]);
      if (!file.Put().ok()) state.SkipWithError("rewrite failed");
      ++renamed;
    }
    if (batch && !batch->End().ok()) state.SkipWithError("batch failed");
    from = 1 - from;
  }
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(renamed), benchmark::Counter::kAvgIterations);
}

void BM_StoreRenameCategory(benchmark::State& state) { StoreRenameCategory(state, false); }
void BM_StoreRenameCategoryInChangeBatch(benchmark::State& state) {
  StoreRenameCategory(state, true);
}

void BM_SqliteRenameCategory(benchmark::State& state, Durability durability) {
  sqlite3* db = SqliteCopyOf(state.range(0), durability);
  sqlite3_stmt* update;
  sqlite3_prepare_v2(db, "UPDATE tapes SET category = ? WHERE category = ? COLLATE NOCASE", -1,
                     &update, nullptr);
  const char* names[2] = {"CATEGORY 7", "CATEGORY 7 MOVED"};
  int from = 0;
  for (auto _ : state) {
    Exec(db, "BEGIN");
    sqlite3_bind_text(update, 1, names[1 - from], -1, SQLITE_STATIC);
    sqlite3_bind_text(update, 2, names[from], -1, SQLITE_STATIC);
    sqlite3_step(update);
    sqlite3_reset(update);
    Exec(db, "COMMIT");
    from = 1 - from;
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : kSizes) b->Arg(n);
}

// One rewrite at a time syncs every record of the category: about ten seconds per round at
// 10^5 and minutes at 10^6, so it runs at the sizes up to 10^5 only, and not at all without one.
constexpr int64_t kLargestForOneAtATime = 100'000;
[[maybe_unused]] const bool one_at_a_time_registered = [] {
  bool any = false;
  for (int64_t n : kSizes) {
    if (n > kLargestForOneAtATime) continue;
    benchmark::RegisterBenchmark("BM_StoreRenameCategory", BM_StoreRenameCategory)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    any = true;
  }
  return any;
}();

// Every SQLite write at the three ways of committing.
#define SQLITE_WRITE(name, how)                                                                   \
  BENCHMARK_CAPTURE(BM_Sqlite##name, wal_full, Durability::kWalFull)->Apply(Sizes) how;           \
  BENCHMARK_CAPTURE(BM_Sqlite##name, rollback_full, Durability::kRollbackFull)->Apply(Sizes) how; \
  BENCHMARK_CAPTURE(BM_Sqlite##name, wal_normal, Durability::kWalNormal)->Apply(Sizes) how

BENCHMARK(BM_StoreAdd)->Apply(Sizes);
SQLITE_WRITE(Add, );
BENCHMARK(BM_StoreChange)->Apply(Sizes);
SQLITE_WRITE(Change, );
BENCHMARK(BM_StoreDelete)->Apply(Sizes);
SQLITE_WRITE(Delete, );
BENCHMARK(BM_StoreRenameCategoryInChangeBatch)->Apply(Sizes)->Unit(benchmark::kMillisecond);
SQLITE_WRITE(RenameCategory, ->Unit(benchmark::kMillisecond));
BENCHMARK(BM_StoreSeekAndRead17)->Apply(Sizes);
BENCHMARK(BM_StoreSeekAndRead17InReadScope)->Apply(Sizes);
BENCHMARK(BM_SqliteSeekAndRead17)->Apply(Sizes);
BENCHMARK(BM_StoreOrdinalAndNth)->Apply(Sizes);
BENCHMARK(BM_SqliteOrdinalAndNth)->Apply(Sizes);
BENCHMARK(BM_StoreRebuild)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteReindex)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StoreOpenClean)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
