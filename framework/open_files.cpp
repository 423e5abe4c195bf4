#include "framework/open_files.h"

#include <map>
#include <memory>
#include <string>

#include "framework/file_failure_text.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/wait_for_others.h"
#include "platform/control/program_control.h"
#include "platform/control/stop_window.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace framework {

namespace {

constexpr int kProgressRow = 25;
constexpr int kOpeningColumn = 31;
constexpr int kRebuildingColumn = 13;
constexpr int kTitleColumn = 40;
constexpr int kTitleWidth = 12;

// The one-line window on row 25 that says which file is being opened.
class ProgressLine {
 public:
  explicit ProgressLine(std::string_view title)
      : colour_(screen::Current().Color()),
        window_(screen::Rect{kProgressRow, 1, 1, screen::kColumns}) {
    window_.Clear(colour_);
    window_.Write(1, kOpeningColumn, "OPENING:", colour_);
    std::string slot(title.substr(0, kTitleWidth));
    slot.resize(kTitleWidth, ' ');
    window_.Write(1, kTitleColumn, slot, colour_);
    screen::Current().Present();
  }
  void ShowRebuilding() {
    window_.Write(1, kRebuildingColumn, "REBUILDING KEY  FILES FOR:", colour_);
    screen::Current().Present();
  }
  // While other stations keep the file from opening: what the program waits for, and the way out.
  void ShowWaiting(std::string_view text) {
    window_.Clear(colour_);
    std::string line(text.substr(0, screen::kColumns - 2));
    window_.Write(1, 1 + (screen::kColumns - static_cast<int>(line.size())) / 2, line, colour_);
    screen::Current().Present();
  }

 private:
  uint8_t colour_;
  screen::Window window_;
};

constexpr std::string_view kCloseElsewhere =
    "Close the program on the other stations, then start it again.";

// Why each file of the program that OpenOneFile left closed is not open, with what to do.
std::map<const store::RecordFile*, std::string>& WhyNotOpen() {
  static std::map<const store::RecordFile*, std::string> reasons;
  return reasons;
}

void NoteNotOpen(const store::RecordFile& file, std::string reason) {
  if (file.IsOpen()) {
    WhyNotOpen().erase(&file);
  } else {
    WhyNotOpen()[&file] = std::move(reason);
  }
}

bool InUseElsewhere(const store::Status& status) {
  return status.code() == platform::error::kSharingViolation ||
         status.code() == platform::error::kFileIsAlreadyLocked;
}

// Opens the file, trying again while other stations keep it from opening, for as long as the
// lock-wait in force (120 seconds while the files are opened at start). Meanwhile row 25 says
// what the program waits for, and Esc gives up (gave_up is then set).
store::Status OpenWaitingForOthers(store::RecordFile& file, store::Access access,
                                   std::string_view title, ProgressLine* progress, bool& gave_up) {
  struct NoWaitInside {
    double saved = store::LockWait();
    NoWaitInside() { store::SetLockWait(0); }
    ~NoWaitInside() { store::SetLockWait(saved); }
  } no_wait_inside;
  store::Status status;
  const WaitEnd end = WaitForOthers(
      no_wait_inside.saved,
      [&] {
        status = file.Open(access);
        return !InUseElsewhere(status);
      },
      [&] {
        if (progress == nullptr) return;
        const std::string name(Trimmed(title));
        progress->ShowWaiting(
            access == store::Access::kExclusive
                ? "WAITING FOR THE OTHER STATIONS TO CLOSE " + name + "    Esc GIVES UP"
                : "WAITING: ANOTHER STATION HAS " + name + " TO ITSELF    Esc GIVES UP");
      });
  gave_up = end == WaitEnd::kGaveUp;
  return status;
}

// Closes a file on the way to opening or rebuilding it. No change batch is open then, so the
// close has nothing held back to write and cannot fail.
void CloseUnbatched(store::RecordFile& file) { (void)file.Close(); }

// The stop window for a file that cannot be used, then the end of the program (a failure, for
// whoever started it).
[[noreturn]] void StopAndEnd(const store::Status& status, std::string_view title) {
  control::FatalStop(FileFailureText(status, title));
}

}  // namespace

void OpenOneFile(store::RecordFile& file, std::optional<std::string_view> title,
                 uint8_t close_only) {
  CloseUnbatched(file);
  if (close_only != 0) return;
  std::string_view name = title.value_or("");
  std::unique_ptr<ProgressLine> progress;
  if (title) progress = std::make_unique<ProgressLine>(*title);

  const std::string shown_name(Trimmed(name));
  bool gave_up = false;
  store::Status status =
      OpenWaitingForOthers(file, store::Access::kShared, name, progress.get(), gave_up);
  // An import stopped halfway was undone or finished by this open: the user is told which.
  const std::string settled_import = file.SettledImport();
  if (gave_up) {
    CloseUnbatched(file);
    NoteNotOpen(file, shown_name +
                          " is not open: you stopped waiting for the station that had it "
                          "to itself. Start the program again when it is free.");
    control::Stop(WhyNotOpen()[&file]);
    return;
  }
  if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
    if (progress) progress->ShowRebuilding();
    store::Status exclusive =
        OpenWaitingForOthers(file, store::Access::kExclusive, name, progress.get(), gave_up);
    if (!exclusive.ok() && exclusive.code() != platform::error::kKeyFileMustBeRebuilt) {
      CloseUnbatched(file);
      NoteNotOpen(file, KeysMustBeRebuiltText(shown_name));
      control::Stop("NEED EXCLUSIVE ACCESS TO REBUILD KEY");
      return;
    }
    store::Status rebuilt = file.Build();
    CloseUnbatched(file);
    // A rebuild that failed leaves the keys unusable: say so rather than go on with a closed file.
    if (!rebuilt.ok()) StopAndEnd(rebuilt, name);
    status = file.Open(store::Access::kShared);
    if (!status.ok()) StopAndEnd(status, name);
  } else if (status.code() == platform::error::kFileNotFound && CREATE_MISSING) {
    CloseUnbatched(file);
    store::Status created = file.Create();
    if (!created.ok()) {
      const std::string reason = HasPlainCause(created) ? ": " + FileFailureText(created)
                                                        : " " + std::string(created.text());
      control::Stop("Can't Create " + std::string(Trimmed(name)) + reason);
      CloseUnbatched(file);
      // Whatever the failed create left may open; whether it is open is what counts below.
      (void)file.Open(store::Access::kShared);
      NoteNotOpen(file, shown_name + " is not open: it could not be created (" +
                            (HasPlainCause(created) ? FileFailureText(created)
                                                    : std::string(created.text())) +
                            "). Mend that, then start the program again.");
    } else {
      CloseUnbatched(file);
      status = file.Open(store::Access::kShared);
      if (!status.ok()) StopAndEnd(status, name);
    }
  } else if (!status.ok()) {
    StopAndEnd(status, name);
  }
  if (file.IsOpen()) WhyNotOpen().erase(&file);
  CREATE_MISSING = false;
  if (!settled_import.empty()) control::Stop(settled_import);
}

std::string UnopenedFileText(const store::RecordFile& file) {
  if (file.IsOpen()) return {};
  auto found = WhyNotOpen().find(&file);
  if (found != WhyNotOpen().end()) return found->second;
  return FileTitle(file) + " is not open. Start the program again.";
}

std::string FileTitle(const store::RecordFile& file) {
  for (const ProgramFile& entry : Program().files) {
    if (entry.file == &file) return std::string(Trimmed(entry.title));
  }
  return file.path();
}

store::Status RebuildKeysWhileRunning(store::RecordFile& file) {
  const std::string title = FileTitle(file);
  CloseUnbatched(file);
  store::Status status;
  {
    ProgressLine progress(title);
    progress.ShowRebuilding();
    status = file.Open(store::Access::kExclusive);
    if (status.ok() || status.code() == platform::error::kKeyFileMustBeRebuilt) {
      status = file.Build();
    }
    CloseUnbatched(file);
  }
  store::Status reopened = file.Open(store::Access::kShared);
  if (!reopened.ok()) {
    CloseUnbatched(file);
    NoteNotOpen(file, reopened.code() == platform::error::kKeyFileMustBeRebuilt
                          ? KeysMustBeRebuiltText(title)
                          : FileFailureText(reopened, title) + ". Start the program again.");
  }
  return status.ok() ? reopened : status;
}

std::string KeysMustBeRebuiltText(std::string_view title) {
  return "KEY FILE MUST BE REBUILT in " + std::string(title) +
         ", and another station has it open. " + std::string(kCloseElsewhere);
}

}  // namespace framework
