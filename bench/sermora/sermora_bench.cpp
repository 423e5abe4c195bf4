// Sermora's own paths on the headless terminal over generated catalogs of 10^4 and 10^6 tapes:
// the program's start to its first screen, every movement of the tape table, the date locator,
// the category rename cascade, the label preview and the Find window's search. After the runs a
// table gives each path at 10^6 as a ratio of the same path at 10^4, beside the goal it must meet.
//
// The catalogs are generated on first use into the folder named by SERMORA_BENCH_CATALOGS (or
// the build's bench-catalogs folder) and kept for later runs; 10^6 tapes take about 15
// seconds. The rename benchmarks change a category back and forth, so the catalog stays as made.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/sermora/stepped_terminal.h"
#include "framework/globals.h"
#include "framework/locator.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "sermora/find_window.h"
#include "sermora/label_preview.h"
#include "sermora/label_printer.h"
#include "sermora/main_screen_layout.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/sermora_globals.h"
#include "sermora/sermora_program.h"
#include "tools/catalog_generator/catalog_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSmall = 10000;
constexpr int64_t kLarge = 1000000;

std::string CatalogFolder(int64_t tapes) {
  const char* base = std::getenv("SERMORA_BENCH_CATALOGS");
  fs::path folder = fs::path(base && *base ? base : SERMORA_BENCH_DEFAULT_CATALOGS) /
                    ("tapes-" + std::to_string(tapes));
  if (!fs::exists(folder / "TAPES.DAT")) {
    std::fprintf(stderr, "generating %lld tapes into %s ...\n", (long long)tapes, folder.c_str());
    fs::remove_all(folder);
    fs::create_directories(folder);
    catalog::CatalogOptions options;
    options.tapes = tapes;
    store::Status status = catalog::GenerateCatalog(folder.string(), options);
    if (!status.ok()) {
      std::fprintf(stderr, "cannot generate the catalog: %s\n", status.ToString().c_str());
      std::abort();
    }
  }
  return folder.string();
}

// The program's state as at a fresh start, in the catalog's folder.
class ProgramFolder {
 public:
  explicit ProgramFolder(int64_t tapes) : previous_(fs::current_path()) {
    fs::current_path(CatalogFolder(tapes));
    platform::SetClock(&clock);
    framework::ResetGlobals();
    sermora::ResetSermoraGlobals();
    input::Reset();
    screen::ClearEndingKeys();
    CloseFiles();
  }
  ~ProgramFolder() {
    CloseFiles();
    screen::AttachBackend(nullptr);
    input::Reset();
    platform::SetClock(nullptr);
    fs::current_path(previous_);
  }
  static void CloseFiles() {
    // Before a run they are not open; after it the run's figures are taken already.
    (void)sermora::TAPES.Close();
    (void)sermora::CATEGORY.Close();
    (void)sermora::NAME.Close();
  }

  platform::TestClock clock;

 private:
  fs::path previous_;
};

// The whole program running on its own thread over a stepped terminal, as a user has it.
class RunningProgram {
 public:
  explicit RunningProgram(int64_t tapes) : folder_(tapes), terminal_(&folder_.clock) {
    terminal_.SetHasMouse(false);  // no floating-cursor question at start
    started_ = Clock::now();
    thread_ = std::thread([this] { exit_code_ = sermora::SermoraMain(terminal_); });
    terminal_.WaitUntilWaiting();
    first_screen_ = Clock::now();
  }
  ~RunningProgram() {
    terminal_.HangUp();
    thread_.join();
  }
  double SecondsToFirstScreen() const {
    return std::chrono::duration<double>(first_screen_ - started_).count();
  }
  // One key, timed from its hand-over until the program waits again.
  double TimedPress(const std::vector<int>& keys, int pause_ms = 0) {
    auto start = Clock::now();
    terminal_.PressAndWait(keys, pause_ms);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  void Press(int key) { terminal_.PressAndWait(key); }

 private:
  ProgramFolder folder_;
  sermora_bench::SteppedTerminal terminal_;
  std::thread thread_;
  int exit_code_ = 0;
  Clock::time_point started_, first_screen_;
};

void StartToFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    RunningProgram program(state.range(0));
    state.SetIterationTime(program.SecondsToFirstScreen());
  }
}

// A movement key pressed again and again from a starting place that leaves room for all of
// them (the same count at both sizes, so the two figures compare like with like).
void Movement(benchmark::State& state, int start_key, std::vector<int> keys) {
  RunningProgram program(state.range(0));
  if (start_key != 0) program.Press(start_key);
  size_t turn = 0;
  for (auto _ : state) {
    state.SetIterationTime(program.TimedPress({keys[turn]}));
    turn = (turn + 1) % keys.size();
  }
}

// Just more than the locator's pause, after which it jumps.
constexpr int kLocatorPauseMs = framework::kLocatorPauseHundredths * 10 + 10;

// The date locator: six digits typed on the table, the pause, the jump. Dates run over the
// catalog's years so that every jump lands somewhere else.
void DateLocator(benchmark::State& state) {
  RunningProgram program(state.range(0));
  int turn = 0;
  for (auto _ : state) {
    const int month = turn % 12 + 1, day = turn * 7 % 28 + 1, year = 50 + turn * 13 % 50;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", month, day, year);
    std::vector<int> keys(digits, digits + 6);
    state.SetIterationTime(program.TimedPress(keys, kLocatorPauseMs));
    ++turn;
  }
}

// The category form renaming a category, with the cascade over its tapes: 250 at 10^4 tapes,
// 25,000 at 10^6 (the catalog spreads its tapes evenly over 40 categories).
void RenameCascade(benchmark::State& state) {
  ProgramFolder folder(state.range(0));
  platform::TestClock& clock = folder.clock;
  for (store::RecordFile* file :
       std::vector<store::RecordFile*>{&sermora::TAPES, &sermora::CATEGORY, &sermora::NAME}) {
    store::Status opened = file->Open(store::Access::kShared);
    if (!opened.ok()) {
      state.SkipWithError(("cannot open the catalog: " + opened.ToString()).c_str());
      return;
    }
  }
  const std::string names[2] = {"Missions", "Missions Abroad"};
  int from = 0;
  for (auto _ : state) {
    term::HeadlessBackend terminal(&clock);
    terminal.SetHasMouse(false);
    screen::AttachBackend(&terminal);
    sermora::CATEGORY.ClearRecord();
    sermora::CATEGORY.CATEGORY = names[from];
    if (!sermora::CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok()) {
      state.SkipWithError("the category to rename is missing");
      return;
    }
    for (int i = 0; i < 20; ++i) terminal.PushKey(key::Del);
    terminal.PushText(names[1 - from]);
    terminal.PushKey(key::Enter);
    auto start = Clock::now();
    const bool renamed = sermora::CategoryForm(framework::kActionChange).done();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    screen::AttachBackend(nullptr);
    if (!renamed) {
      state.SkipWithError("the rename was not written");
      return;
    }
    from = 1 - from;
  }
  state.counters["tapes_renamed"] = static_cast<double>(state.range(0) / 40);
}

// The cassette label drawn from the highlighted tape, as the main screen does at every move.
void LabelPreview(benchmark::State& state) {
  ProgramFolder folder(state.range(0));
  term::HeadlessBackend terminal(&folder.clock);
  screen::AttachBackend(&terminal);
  if (!sermora::TAPES.Open(store::Access::kShared).ok() ||
      !sermora::NAME.Open(store::Access::kShared).ok() || !sermora::NAME.Get(1).ok() ||
      !sermora::TAPES.SetKeyStart(sermora::TapesFile::DATEK1).ok()) {
    state.SkipWithError("cannot open the catalog");
    return;
  }
  for (auto _ : state) {
    if (!sermora::TAPES.Next().ok() &&
        !sermora::TAPES.SetKeyStart(sermora::TapesFile::DATEK1).ok()) {
      state.SkipWithError("cannot walk the catalog");
    }
    auto start = Clock::now();
    sermora::DrawLabelPreview(screen::Current(), sermora::PreviewOf(sermora::CurrentLabelFields()));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The Find window's Enter, again and again: the next tape holding a word of many titles
// (Forgiveness: about one title in thirty), the next of a title one tape in 50 000 has (beyond the
// tapes looked at through the key: the whole catalog is read), or a text no tape holds.
void Find(benchmark::State& state, std::string text) {
  RunningProgram program(state.range(0));
  program.Press(sermora::kFindKey);
  for (char c : text) program.Press(c);
  for (auto _ : state) state.SetIterationTime(program.TimedPress({key::Enter}));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(kSmall)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(StartToFirstScreen)->Apply(Sizes)->Iterations(20);
BENCHMARK_CAPTURE(Movement, Down, key::CtrlPgUp, {key::Down})->Apply(Sizes)->Iterations(5000);
BENCHMARK_CAPTURE(Movement, Up, 0, {key::Up})->Apply(Sizes)->Iterations(5000);
BENCHMARK_CAPTURE(Movement, PgDn, key::CtrlPgUp, {key::PgDn})->Apply(Sizes)->Iterations(400);
BENCHMARK_CAPTURE(Movement, PgUp, 0, {key::PgUp})->Apply(Sizes)->Iterations(400);
BENCHMARK_CAPTURE(Movement, FirstAndLast, 0, {key::CtrlPgUp, key::CtrlPgDn})
    ->Apply(Sizes)
    ->Iterations(400);
BENCHMARK(DateLocator)->Apply(Sizes)->Iterations(300);
BENCHMARK(RenameCascade)->Apply(Sizes)->Iterations(6);
BENCHMARK(LabelPreview)->Apply(Sizes)->Iterations(20000);
BENCHMARK_CAPTURE(Find, NextMatch, std::string("forgiveness"))->Apply(Sizes)->Iterations(30);
BENCHMARK_CAPTURE(Find, FarMatch, std::string("micah 28:30"))->Apply(Sizes)->Iterations(30);
BENCHMARK_CAPTURE(Find, NoMatch, std::string("sermon on zeal"))->Apply(Sizes)->Iterations(30);

// Collects the mean time of every run, then prints each path's ratio of 10^6 to 10^4 and the
// goal it is held to.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.benchmark_name();
      size_t slash = name.find('/');
      std::string path = name.substr(0, slash);
      std::string rest = name.substr(slash + 1);
      std::string size = rest.substr(0, rest.find('/'));
      // Movement/Down keeps its capture name.
      if (path == "Movement" || path == "Find") {
        path += "/" + size;
        rest = rest.substr(rest.find('/') + 1);
        size = rest.substr(0, rest.find('/'));
      }
      seconds_[path][size] = run.GetAdjustedRealTime() / 1e6;  // reported in microseconds
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %12s %12s %8s  %s\n", "path", "10^4", "10^6", "ratio", "goal at 10^6");
    for (const auto& [path, by_size] : seconds_) {
      auto small = by_size.find(std::to_string(kSmall));
      auto large = by_size.find(std::to_string(kLarge));
      if (small == by_size.end() || large == by_size.end()) continue;
      const double goal = Goal(path);
      std::printf(
          "%-22s %12s %12s %8.2f  %s\n", path.c_str(), Text(small->second).c_str(),
          Text(large->second).c_str(), large->second / small->second,
          goal > 0
              ? ((large->second < goal ? "met, under " : "NOT MET, under ") + Text(goal)).c_str()
              : "-");
    }
  }

 private:
  static double Goal(const std::string& path) {
    if (path == "StartToFirstScreen") return 0.100;
    if (path.starts_with("Movement") || path == "DateLocator") return 0.001;
    if (path == "RenameCascade") return 1.0;
    if (path == "Find/NextMatch" || path == "Find/FarMatch") return 0.050;
    if (path == "Find/NoMatch") return 0.300;
    return 0;
  }
  static std::string Text(double seconds) {
    char text[32];
    if (seconds >= 1) {
      std::snprintf(text, sizeof text, "%.2f s", seconds);
    } else if (seconds >= 1e-3) {
      std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
      std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    }
    return text;
  }
  std::map<std::string, std::map<std::string, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
