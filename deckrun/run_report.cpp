#include "deckrun/run_report.h"

#include <optional>
#include <string>

#include "deckrun/deckrun_globals.h"
#include "deckrun/notice_box.h"
#include "deckrun/records.h"
#include "deckrun/report_sender.h"
#include "deckrun/window_style.h"
#include "framework/block_frame.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/run_program.h"
#include "platform/dos/environment.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace deckrun {
namespace {

namespace colour = screen::colour;
constexpr uint8_t kBoxColour = colour::Attr(colour::White, colour::Blue);
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kWaitColour = kBlink | colour::Attr(colour::Yellow, colour::Blue);
constexpr uint8_t kSmallSquare = 0xFE;

// Where the window stands: above the middle, so MTRUN's " Loading " box does not hide it.
constexpr screen::Rect kSendingRect{6, 31, 5, 19};

void DrawSendingWindow(screen::Window& window) {
  using framework::kFullBlock;
  using framework::kLowerHalfBlock;
  window.Clear(kBoxColour);
  window.Repeat(1, 1, kFullBlock, kSendingRect.width, kBoxColour);
  window.Repeat(2, 1, kFullBlock, 3, kBoxColour, true);
  window.Repeat(2, kSendingRect.width, kFullBlock, 3, kBoxColour, true);
  window.Put(5, 1, {kFullBlock, kBoxColour});
  window.Repeat(5, 2, kLowerHalfBlock, kSendingRect.width - 2, kBoxColour);
  window.Put(5, kSendingRect.width, {kFullBlock, kBoxColour});
  window.Put(1, 3, {kSmallSquare, static_cast<uint8_t>(kBlink | style::kTitleColour)});
  window.Write(1, 4, "Sending ", style::kTitleColour);
  window.Write(3, 5, "Please Wait", kWaitColour);
}

const char* TitleFor(SendOutcome::Kind kind) {
  switch (kind) {
    case SendOutcome::Kind::kRefused:
      return "Report Definition";
    case SendOutcome::Kind::kCancelled:
      return "Printing Stopped";
    default:
      return "Report Not Sent";
  }
}

// The batch file for a serial printer is a DOS batch file: only the interpreter COMSPEC names
// can run it (the plain shell used without COMSPEC cannot).
bool HasBatchInterpreter() {
  std::optional<std::string> comspec = dos::CurrentEnvironment().Variable("COMSPEC");
  return comspec && comspec->find_first_not_of(' ') != std::string::npos;
}

}  // namespace

bool KeepWaitingForOtherStation() {
  screen::Current().Present();
  while (input::KeyWaiting()) {
    if (input::AskKey() == key::Esc) return false;
  }
  dos::CurrentEnvironment().SleepMs(kSendLockPollMs);
  return true;
}

void CREATEARF() {
  framework::REQACTION = framework::kActionNone;
  const ReportSettings settings = SettingsFromBuffer(RWSETUP);
  std::string refusal = ReasonNotToSend(settings, PRINT_DESTINATION);
  if (!refusal.empty()) {
    ShowNotice(TitleFor(SendOutcome::Kind::kRefused), refusal);
    return;
  }
  if (WritesBatchFile(settings) && !HasBatchInterpreter()) {
    ShowNotice(TitleFor(SendOutcome::Kind::kNotWritten), kNoBatchInterpreterMessage);
    return;
  }

  screen::Window sending(kSendingRect);
  DrawSendingWindow(sending);
  screen::Current().ShowCursor(false);

  bool ran = false;
  SendSteps steps;
  steps.keep_waiting = KeepWaitingForOtherStation;
  steps.run = [&ran](std::string_view command_line) {
    ran = true;
    framework::MTRUN(command_line);
  };
  SendOutcome outcome = SendReport(settings, PRINT_DESTINATION, steps);
  framework::REQACTION = framework::kActionNone;
  if (ran) framework::SetUpMouse();
  if (outcome.kind != SendOutcome::Kind::kSent) {
    ShowNotice(TitleFor(outcome.kind), outcome.message);
  }
}

}  // namespace deckrun
