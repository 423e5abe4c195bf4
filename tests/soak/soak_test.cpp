// Eight stations on one catalog for a bounded time (60 seconds, or SOAK_SECONDS), adding,
// changing and deleting tapes and categories through Sermora's forms, while one of them is
// killed with SIGKILL and started again: every other kill at a random moment, the others in the
// middle of a change (the station stops itself there when asked, see station/change_watch.h).
// The other stations run on: the next one to take the change lock finishes the dead station's
// change, and none has to close its files for a rebuild. At the end every file passes
// `recfile verify`, and the stations' logs agree with the files (see soak_checker.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sermora/records.h"
#include "soak_checker.h"
#include "soak_log.h"
#include "station/change_watch.h"
#include "tests/support/scratch_folder.h"
#include "tools/catalog_generator/catalog_generator.h"
#include "tools/recfile/commands.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStations = 8;
constexpr int kKilledStation = 1;
constexpr int kSeedTapes = 200;
constexpr int kSeedCategories = 8;

double SoakSeconds() {
  const char* text = std::getenv("SOAK_SECONDS");
  double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 60;
}

// The starting catalog: realistic tapes over a few categories, announced in a log of its own
// like any station's writes.
void SeedCatalog(const test_support::ScratchFolder& folder) {
  std::ofstream log(folder.File("station-seed.log"));
  sermora::CategoryFile categories(folder.File("CATEGORY.DAT"));
  ASSERT_TRUE(categories.Create().ok() && categories.Open(store::Access::kShared).ok());
  for (int i = 0; i < kSeedCategories; ++i) {
    const std::string& name = catalog::CategoryNames()[size_t(i)];
    categories.ClearRecord();
    categories.CATEGORY = name;
    ASSERT_TRUE(categories.Add().ok());
    log << soak::FormatLine(soak::kCategoryAddIntent, 0, "seed", {name});
    log << soak::FormatLine(soak::kCategoryDone, 0, "seed", {"add", name});
  }
  sermora::NameFile name(folder.File("NAME.DAT"));
  ASSERT_TRUE(name.Create().ok() && name.Open(store::Access::kShared).ok());
  name.NAME = "Soak Community Church";
  ASSERT_TRUE(name.Add().ok());
  sermora::TapesFile tapes(folder.File("TAPES.DAT"));
  ASSERT_TRUE(tapes.Create().ok() && tapes.Open(store::Access::kShared).ok());
  catalog::CatalogOptions options;
  options.categories = kSeedCategories;
  for (int n = 0; n < kSeedTapes; ++n) {
    catalog::TapeValues values = catalog::MakeTape(n, options);
    const std::string tag = "seed-t" + std::to_string(n), stamp = "seed-a" + std::to_string(n);
    tapes.ClearRecord();
    tapes.DATE = values.date;
    tapes.TIME = values.time;
    tapes.TITLE = tag;
    tapes.SPEAKER = stamp;
    tapes.CATEGORY = values.category;
    ASSERT_TRUE(tapes.Add().ok());
    log << soak::FormatLine(soak::kAddIntent, 0, "seed", {tag, stamp, values.category});
    log << soak::FormatLine(soak::kAddDone, 0, "seed", {tag, stamp});
  }
}

pid_t StartStation(const test_support::ScratchFolder& folder, int station, int incarnation,
                   double seconds, uint32_t seed) {
  pid_t pid = fork();
  if (pid == 0) {
    const std::string args[] = {SOAK_STATION_PROGRAM,    folder.path(),
                                std::to_string(station), std::to_string(incarnation),
                                std::to_string(seconds), std::to_string(seed)};
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::vector<soak::LogLine> ReadLogs(const test_support::ScratchFolder& folder) {
  std::vector<soak::LogLine> lines;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (!entry.path().filename().string().starts_with("station-")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (auto parsed = soak::ParseLine(line)) lines.push_back(*parsed);
    }
  }
  return lines;
}

TEST(Soak, EightStationsOneKilledAtRandomNothingLostOrDoubled) {
  test_support::ScratchFolder folder("soak");
  folder.KeepIf(::testing::Test::HasFailure);
  SeedCatalog(folder);
  if (HasFatalFailure()) return;

  const double seconds = SoakSeconds();
  const std::string control_path = folder.File("control-" + std::to_string(kKilledStation));
  fs::resize_file((std::ofstream(control_path), control_path), 4096);
  soak::ChangeControl* control = soak::MapChangeControl(control_path);
  ASSERT_NE(control, nullptr);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  std::mt19937 random(20261222);
  std::vector<pid_t> stations(kStations);
  for (int s = 0; s < kStations; ++s) {
    stations[size_t(s)] = StartStation(folder, s, 0, seconds, random());
    ASSERT_GT(stations[size_t(s)], 0);
  }

  // Kill one station now and then and start it again, until a few seconds before the end so
  // that its last start finds and mends what its death left behind.
  int kills = 0, kills_inside_a_change = 0;
  for (int incarnation = 1;; ++incarnation) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 1300));
    double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left < 5) break;
    pid_t& victim = stations[kKilledStation];
    int status = 0;
    bool ended_by_itself = false;
    if (incarnation % 2 == 0) {
      // Stopped by itself at a write inside a change (it changes something every few forms).
      control->stop_inside_a_change = 1;
      ASSERT_EQ(waitpid(victim, &status, WUNTRACED), victim);
      // It may reach its own end first on a very slow machine; then it is simply started again.
      ended_by_itself = !WIFSTOPPED(status);
      if (ended_by_itself) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
    }
    if (!ended_by_itself) {
      ASSERT_EQ(kill(victim, SIGKILL), 0);
      ASSERT_EQ(waitpid(victim, &status, 0), victim);
      ++kills;
    }
    // What the dead station wrote last says whether it died inside a change.
    if (!ended_by_itself && control->inside_a_change) ++kills_inside_a_change;
    control->stop_inside_a_change = 0;
    control->inside_a_change = 0;
    control->stopped_inside = 0;
    left = std::chrono::duration<double>(deadline - Clock::now()).count();
    victim = StartStation(folder, kKilledStation, incarnation, std::max(left - 1, 1.0), random());
    ASSERT_GT(victim, 0);
  }
  for (int s = 0; s < kStations; ++s) {
    int status = 0;
    ASSERT_EQ(waitpid(stations[size_t(s)], &status, 0), stations[size_t(s)]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "station " << s << " ended with status " << status;
  }

  int cascades_left = 0;  // by a station killed when no restart followed, or refused by held tapes
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().extension() == ".CASCADE") ++cascades_left;
  }
  std::printf("soak: %d category cascades left unfinished at the end\n", cascades_left);

  for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    std::ostringstream out, err;
    EXPECT_EQ(recfile::Run({"verify", folder.File(name)}, out, err), 0)
        << name << ": " << out.str() << err.str();
  }

  std::vector<soak::FinalTape> tapes;
  sermora::TapesFile tape_file(folder.File("TAPES.DAT"));
  ASSERT_TRUE(tape_file.Open(store::Access::kShared).ok());
  ASSERT_TRUE(tape_file.SetRecordOrder(1).ok());
  while (tape_file.Next().ok()) {
    tapes.push_back(
        {tape_file.TITLE.Trimmed(), tape_file.SPEAKER.Trimmed(), tape_file.CATEGORY.Trimmed()});
  }
  std::vector<std::string> categories;
  sermora::CategoryFile category_file(folder.File("CATEGORY.DAT"));
  ASSERT_TRUE(category_file.Open(store::Access::kShared).ok());
  ASSERT_TRUE(category_file.SetRecordOrder(1).ok());
  while (category_file.Next().ok()) categories.push_back(category_file.CATEGORY.Trimmed());

  const std::vector<soak::LogLine> lines = ReadLogs(folder);
  soak::SoakVerdict verdict = soak::CheckSoak(lines, tapes, categories);
  for (const std::string& problem : verdict.problems) ADD_FAILURE() << problem;

  std::printf(
      "soak: %.0f s, %d kills (%d inside a change), %d tapes and %d categories at the end, %d "
      "tapes under a category that does not exist\n",
      seconds, kills, kills_inside_a_change, verdict.counts.tapes, verdict.counts.categories,
      verdict.counts.orphaned);
  for (const auto& [kind, count] : verdict.counts.lines) {
    std::printf("  %-22s %d\n", kind.c_str(), count);
  }
  // A soak in which the stations got nothing done proves nothing; nor one whose kills all missed
  // the changes.
  EXPECT_GE(kills, 3);
  EXPECT_GE(kills_inside_a_change, 3);
  EXPECT_EQ(verdict.counts.orphaned, 0) << "tapes under a category that does not exist";
  // A dead station's change is finished by the next station; nobody closed for a rebuild.
  EXPECT_EQ(verdict.counts.lines[std::string(soak::kRebuilt)], 0);
  EXPECT_GT(verdict.counts.lines[std::string(soak::kChangeDone)], 100);
  EXPECT_GT(verdict.counts.lines[std::string(soak::kAddDone)], kSeedTapes + 50);
  EXPECT_GT(verdict.counts.lines[std::string(soak::kCategoryDone)], kSeedCategories + 10);
}

}  // namespace
