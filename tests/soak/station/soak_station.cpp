// One station of the soak: Sermora's own tape and category forms driven by keys on a headless
// terminal over shared record files, until a deadline. It adds, changes and deletes tapes and
// adds, renames and deletes categories (with their cascade to the tapes), logging each intent
// before the form writes and each success after, and every "Changed By Another Station" the
// form shows with the record it showed instead. Between opening a form and completing it the
// station pauses a little, as a person would, so stations really do meet on the same records.
//
//   soak_station FOLDER STATION INCARNATION SECONDS SEED
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/child_cascade.h"
#include "framework/globals.h"
#include "platform/clock/clock.h"
#include "platform/control/program_control.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "platform/store/error_code.h"
#include "platform/term/headless/headless_backend.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/sermora_globals.h"
#include "soak_log.h"
#include "station/change_watch.h"

namespace {

using sermora::CATEGORY;
using sermora::TAPES;

constexpr int kMinimumCategories = 6;

class Station {
 public:
  Station(std::string name, uint32_t seed, int log_fd)
      : name_(std::move(name)), random_(seed), log_fd_(log_fd) {}

  void Log(std::string_view kind, const std::vector<std::string>& fields) {
    std::string line = soak::FormatLine(kind, soak::MonotonicNs(), name_, fields);
    // One write per line with O_APPEND: lines of a station killed meanwhile stay whole or cut.
    if (::write(log_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      std::perror("soak_station: log");
      std::exit(3);
    }
  }

  // Opens the three files for shared use; when a key file must be rebuilt (a station died in the
  // middle of a change), takes the file exclusively as soon as the others have let go and
  // rebuilds it, as the program does at start.
  void OpenFiles() {
    for (store::RecordFile* file : Files()) OpenOne(*file);
  }
  void CloseFiles() {
    for (store::RecordFile* file : Files()) CloseOne(*file);
  }
  // True when a file reports that its keys must be rebuilt.
  bool FilesNeedRebuild() {
    for (store::RecordFile* file : Files()) {
      if (file->RecordCount().status.code() == platform::error::kKeyFileMustBeRebuilt) return true;
    }
    return false;
  }

  void RunOne() {
    const int choice = Pick(100);
    if (choice < 28) {
      AddTape();
    } else if (choice < 76) {
      ChangeTape();
    } else if (choice < 88) {
      DeleteTape();
    } else if (choice < 92) {
      AddCategory();
    } else if (choice < 97) {
      RenameCategory();
    } else {
      DeleteCategory();
    }
    ++operations_;
  }
  int operations() const { return operations_; }

  // As the program does at start: cascades a killed station left unfinished are finished now,
  // on a terminal as the program has one (a window that asks for a key gets Enter; a terminal
  // that runs out of keys ends the work like a hang-up, and the next station finishes it).
  int FinishLeftOverCascades() {
    int finished = 0;
    RunForm(
        [](term::HeadlessBackend& terminal) {
          for (int i = 0; i < 8; ++i) terminal.PushKey(key::Enter);
        },
        [&finished] {
          finished = framework::FinishInterruptedCascades(
              {&sermora::TAPES, &sermora::CATEGORY, &sermora::NAME});
        });
    return finished;
  }

 private:
  static std::vector<store::RecordFile*> Files() {
    return {&sermora::TAPES, &sermora::CATEGORY, &sermora::NAME};
  }

  // A close that fails lost a write the station reported done: the soak must not go on.
  void CloseOne(store::RecordFile& file) {
    const store::Status closed = file.Close();
    if (closed.ok()) return;
    std::fprintf(stderr, "soak_station %s: cannot close %s: %s\n", name_.c_str(),
                 file.path().c_str(), closed.ToString().c_str());
    std::exit(6);
  }

  void OpenOne(store::RecordFile& file) {
    for (int attempt = 0;; ++attempt) {
      CloseOne(file);
      store::Status status = file.Open(store::Access::kShared);
      if (status.ok()) return;
      if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
        CloseOne(file);
        store::Status exclusive = file.Open(store::Access::kExclusive);
        if (exclusive.code() == platform::error::kKeyFileMustBeRebuilt && file.IsOpen()) {
          if (file.Build().ok()) Log(soak::kRebuilt, {file.path()});
          CloseOne(file);
          continue;
        }
        if (exclusive.ok()) {  // rebuilt by another station meanwhile
          CloseOne(file);
          continue;
        }
      } else if (status.code() != platform::error::kSharingViolation) {
        std::fprintf(stderr, "soak_station %s: cannot open %s: %s\n", name_.c_str(),
                     file.path().c_str(), status.ToString().c_str());
        std::exit(4);
      }
      if (attempt > 20000) {
        std::fprintf(stderr, "soak_station %s: %s stays unusable\n", name_.c_str(),
                     file.path().c_str());
        std::exit(5);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500 + Pick(4000)));
    }
  }

  int Pick(int below) { return static_cast<int>(random_() % static_cast<uint32_t>(below)); }
  std::string Next(char what) {
    return name_ + what + std::to_string(++counter_);  // unique among every station's values
  }

  // Runs a form on a fresh terminal with the keys of script; a script that runs out (the form
  // went somewhere the script did not expect) ends the form like a hang-up.
  template <typename Form>
  void RunForm(const std::function<void(term::HeadlessBackend&)>& script, Form form) {
    platform::TestClock clock;
    platform::SetClock(&clock);
    term::HeadlessBackend terminal(&clock);
    terminal.SetHasMouse(false);
    screen::AttachBackend(&terminal);
    input::Reset();
    // A person takes a moment between the form opening and finishing it.
    const int think_ms = Pick(12);
    terminal.PushCall(
        [think_ms] { std::this_thread::sleep_for(std::chrono::milliseconds(think_ms)); });
    script(terminal);
    try {
      form();
    } catch (const input::EndOfInput&) {
    } catch (const control::EndRequest&) {
    } catch (const control::RestartRequest&) {
    }
    screen::AttachBackend(nullptr);
    input::Reset();
    platform::SetClock(nullptr);
  }

  static bool ScreenShows(std::string_view text) {
    for (int row = 1; row <= 25; ++row) {
      if (screen::Current().RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // A random tape into the TAPES buffer; false when there is none.
  bool LoadRandomTape() {
    store::Result<int64_t> count = TAPES.RecordCount();
    if (!count.ok() || count.value == 0) return false;
    if (!TAPES.SetKeyToOrdinal(sermora::TapesFile::DATEK1, 1 + Pick(int(count.value))).ok()) {
      return false;
    }
    return TAPES.Next().ok();
  }
  bool LoadRandomCategory() {
    store::Result<int64_t> count = CATEGORY.RecordCount();
    if (!count.ok() || count.value == 0) return false;
    if (!CATEGORY.SetKeyToOrdinal(sermora::CategoryFile::CATEGORYK1, 1 + Pick(int(count.value)))
             .ok()) {
      return false;
    }
    return CATEGORY.Next().ok();
  }

  // After the completion key: whether the form said the record was changed by another station,
  // and with what record.
  void PushTapeCheck(term::HeadlessBackend& terminal, const std::vector<uint8_t>& shown,
                     std::string tag, std::string stamp, std::string category) {
    terminal.PushCall([this, shown, tag, stamp, category] {
      if (!ScreenShows("Changed By Another Station")) return;
      std::vector<uint8_t> seen(TAPES.Record().begin(), TAPES.Record().end());
      Log(soak::kTapeChangedByOther,
          {tag, stamp, category, TAPES.TITLE.Trimmed(), TAPES.SPEAKER.Trimmed(),
           TAPES.CATEGORY.Trimmed(), seen == shown ? "1" : "0"});
    });
    terminal.PushKey(key::Esc);
    terminal.PushKey(key::Esc);
  }

  void AddTape() {
    if (!LoadRandomCategory()) return;
    const std::string category = CATEGORY.CATEGORY.Trimmed();
    const std::string tag = Next('t'), stamp = Next('a');
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", 1 + Pick(12), 1 + Pick(28), 50 + Pick(49));
    TAPES.ClearRecord();
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          t.PushText(tag);
          t.PushKey(key::Enter);
          t.PushText(stamp);
          t.PushKey(key::Enter);
          t.PushText(date);
          t.PushKey(key::Enter);
          t.PushKey(key::Enter);
          t.PushKey(key::Enter);
          t.PushText(category);
          t.PushCall([=, this] { Log(soak::kAddIntent, {tag, stamp, category}); });
          t.PushKey(key::CtrlEnter);
          PushTapeCheck(t, {}, tag, stamp, category);
        },
        [&done] { done = sermora::TapeForm(framework::kActionAdd).done(); });
    if (done) Log(soak::kAddDone, {tag, stamp});
  }

  void ChangeTape() {
    if (!LoadRandomTape()) return;
    const std::vector<uint8_t> shown(TAPES.Record().begin(), TAPES.Record().end());
    const std::string tag = TAPES.TITLE.Trimmed(), old_stamp = TAPES.SPEAKER.Trimmed();
    const std::string category = TAPES.CATEGORY.Trimmed();
    const std::string stamp = Next('c');
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          t.PushKey(key::Enter);
          for (int i = 0; i < 25; ++i) t.PushKey(key::Del);
          t.PushText(stamp);
          t.PushCall([=, this] { Log(soak::kChangeIntent, {tag, old_stamp, stamp}); });
          t.PushKey(key::CtrlEnter);
          PushTapeCheck(t, shown, tag, old_stamp, category);
        },
        [&done] { done = sermora::TapeForm(framework::kActionChange).done(); });
    if (done) Log(soak::kChangeDone, {tag, stamp});
  }

  void DeleteTape() {
    if (!LoadRandomTape()) return;
    const std::vector<uint8_t> shown(TAPES.Record().begin(), TAPES.Record().end());
    const std::string tag = TAPES.TITLE.Trimmed(), stamp = TAPES.SPEAKER.Trimmed();
    const std::string category = TAPES.CATEGORY.Trimmed();
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          t.PushCall([=, this] { Log(soak::kDeleteIntent, {tag, stamp}); });
          t.PushKey(key::Enter);  // the delete confirmation
          PushTapeCheck(t, shown, tag, stamp, category);
        },
        [&done] { done = sermora::TapeForm(framework::kActionDelete).done(); });
    if (done) Log(soak::kDeleteDone, {tag, stamp});
  }

  void PushCategoryCheck(term::HeadlessBackend& terminal, const std::vector<uint8_t>& shown,
                         std::string name) {
    terminal.PushCall([this, shown, name] {
      if (!ScreenShows("Changed By Another Station")) return;
      std::vector<uint8_t> seen(CATEGORY.Record().begin(), CATEGORY.Record().end());
      Log(soak::kCategoryChangedByOther,
          {name, CATEGORY.CATEGORY.Trimmed(), seen == shown ? "1" : "0"});
    });
    // A cascade that could not rewrite every tape ends in the stop window: Esc ends it there.
    terminal.PushCall([this, name] {
      if (ScreenShows("Program Stop")) Log(soak::kCascadeIncomplete, {name});
    });
    terminal.PushKey(key::Esc);
    terminal.PushKey(key::Esc);
  }

  void AddCategory() {
    const std::string name = Next('k');
    CATEGORY.ClearRecord();
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          t.PushText(name);
          t.PushCall([=, this] { Log(soak::kCategoryAddIntent, {name}); });
          t.PushKey(key::Enter);
          PushCategoryCheck(t, {}, name);
        },
        [&done] { done = sermora::CategoryForm(framework::kActionAdd).done(); });
    if (done) Log(soak::kCategoryDone, {"add", name});
  }

  void RenameCategory() {
    if (!LoadRandomCategory()) return;
    const std::vector<uint8_t> shown(CATEGORY.Record().begin(), CATEGORY.Record().end());
    const std::string old_name = CATEGORY.CATEGORY.Trimmed(), new_name = Next('k');
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          for (int i = 0; i < 20; ++i) t.PushKey(key::Del);
          t.PushText(new_name);
          t.PushCall([=, this] { Log(soak::kCategoryRenameIntent, {old_name, new_name}); });
          t.PushKey(key::Enter);
          PushCategoryCheck(t, shown, old_name);
        },
        [&done] { done = sermora::CategoryForm(framework::kActionChange).done(); });
    if (done) {
      Log(soak::kCategoryDone, {"rename", new_name});
    }
  }

  void DeleteCategory() {
    store::Result<int64_t> count = CATEGORY.RecordCount();
    if (!count.ok() || count.value <= kMinimumCategories || !LoadRandomCategory()) return;
    const std::vector<uint8_t> shown(CATEGORY.Record().begin(), CATEGORY.Record().end());
    const std::string name = CATEGORY.CATEGORY.Trimmed();
    bool done = false;  // the form wrote it
    RunForm(
        [&](term::HeadlessBackend& t) {
          t.PushKey(key::Enter);  // "Yes" in the warning box
          t.PushCall([=, this] { Log(soak::kCategoryDeleteIntent, {name}); });
          t.PushKey(key::Enter);  // the delete confirmation
          PushCategoryCheck(t, shown, name);
        },
        [&done] { done = sermora::CategoryForm(framework::kActionDelete).done(); });
    if (done) Log(soak::kCategoryDone, {"delete", name});
  }

  std::string name_;
  std::mt19937 random_;
  int log_fd_;
  int counter_ = 0;
  int operations_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: soak_station FOLDER STATION INCARNATION SECONDS SEED\n");
    return 2;
  }
  if (::chdir(argv[1]) != 0) {
    std::perror("soak_station: folder");
    return 2;
  }
  const std::string name = std::string("s") + argv[2] + "i" + argv[3];
  const double seconds = std::atof(argv[4]);
  const std::string log_path = std::string("station-") + argv[2] + ".log";
  int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log_fd < 0) {
    std::perror("soak_station: log");
    return 2;
  }
  framework::ResetGlobals();
  sermora::ResetSermoraGlobals();
  screen::ClearEndingKeys();
  store::SetLockWait(0);  // as the programs run once their files are open
  // The station the soak kills says when it is inside a change (see change_watch.h).
  soak::WatchChanges(soak::MapChangeControl(std::string("control-") + argv[2]));

  Station station(name, static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)), log_fd);
  station.OpenFiles();
  const int finished = station.FinishLeftOverCascades();
  if (finished > 0) station.Log(soak::kCascadeFinished, {std::to_string(finished)});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    station.RunOne();
    if (station.FilesNeedRebuild()) {
      station.CloseFiles();
      station.OpenFiles();
    }
  }
  // Leave the files as a closing program does: sound, with nothing held.
  while (station.FilesNeedRebuild()) {
    station.CloseFiles();
    station.OpenFiles();
  }
  station.CloseFiles();
  station.Log(soak::kOperations, {std::to_string(station.operations())});
  return 0;
}
