#include "framework/open_files.h"

#include <memory>
#include <string>

#include "framework/file_failure_text.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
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

 private:
  uint8_t colour_;
  screen::Window window_;
};

// The stop window for a file that cannot be used, then the end of the program.
[[noreturn]] void StopAndEnd(const store::Status& status, std::string_view title) {
  control::Stop(FileFailureText(status, title));
  control::RestartAt(BAILOUT);
}

}  // namespace

void OPEN1FILE(store::RecordFile& file, std::optional<std::string_view> title, uint8_t close_only) {
  file.Close();
  if (close_only != 0) return;
  std::string_view name = title.value_or("");
  std::unique_ptr<ProgressLine> progress;
  if (title) progress = std::make_unique<ProgressLine>(*title);

  store::Status status = file.Open(store::Access::kShared);
  if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
    if (progress) progress->ShowRebuilding();
    store::Status exclusive = file.Open(store::Access::kExclusive);
    if (!exclusive.ok() && exclusive.code() != platform::error::kKeyFileMustBeRebuilt) {
      file.Close();
      control::Stop("NEED EXCLUSIVE ACCESS TO REBUILD KEY");
      return;
    }
    store::Status rebuilt = file.Build();
    file.Close();
    // A rebuild that failed leaves the keys unusable: say so rather than go on with a closed file.
    if (!rebuilt.ok()) StopAndEnd(rebuilt, name);
    status = file.Open(store::Access::kShared);
    if (!status.ok()) StopAndEnd(status, name);
  } else if (status.code() == platform::error::kFileNotFound && CREATE_MISSING == 1) {
    file.Close();
    store::Status created = file.Create();
    if (!created.ok()) {
      const std::string reason = HasPlainCause(created) ? ": " + FileFailureText(created)
                                                        : " " + std::string(created.text());
      control::Stop("Can't Create " + std::string(Trimmed(name)) + reason);
      file.Close();
      file.Open(store::Access::kShared);
    } else {
      file.Close();
      status = file.Open(store::Access::kShared);
      if (!status.ok()) StopAndEnd(status, name);
    }
  } else if (!status.ok()) {
    StopAndEnd(status, name);
  }
  CREATE_MISSING = 0;
}

}  // namespace framework
