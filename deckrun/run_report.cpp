#include "deckrun/run_report.h"

#include <optional>
#include <string>

#include "deckrun/deckrun_globals.h"
#include "deckrun/reason_box.h"
#include "deckrun/records.h"
#include "deckrun/report_sender.h"
#include "deckrun/window_style.h"
#include "framework/block_frame.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/run_program.h"
#include "platform/dos/environment.h"
#include "platform/dos/run_command.h"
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

// Where the window stands: above the middle, so RunProgramCommand's " Loading " box does not hide
// it.
constexpr screen::Rect kSendingRect{6, 31, 5, 19};
// While another station's run keeps this one waiting, the window grows to say why.
constexpr screen::Rect kWaitingRect{6, 20, 8, 41};

// The frame, the blinking mark and the title, for a window of the size of rect.
void DrawSendingFrame(screen::Window& window, const screen::Rect& rect) {
  using framework::kFullBlock;
  using framework::kLowerHalfBlock;
  window.Clear(kBoxColour);
  window.Repeat(1, 1, kFullBlock, rect.width, kBoxColour);
  // The bottom corners are put separately, so the sides take height - 2 blocks: in the 5-row
  // window they fill rows 2 to 4, between the title row and the bottom row 5.
  window.Repeat(2, 1, kFullBlock, rect.height - 2, kBoxColour, true);
  window.Repeat(2, rect.width, kFullBlock, rect.height - 2, kBoxColour, true);
  window.Put(rect.height, 1, {kFullBlock, kBoxColour});
  window.Repeat(rect.height, 2, kLowerHalfBlock, rect.width - 2, kBoxColour);
  window.Put(rect.height, rect.width, {kFullBlock, kBoxColour});
  window.Put(1, 3, {kSmallSquare, static_cast<uint8_t>(kBlink | style::kTitleColour)});
  window.Write(1, 4, "Sending ", style::kTitleColour);
}

void DrawSendingWindow(screen::Window& window) {
  DrawSendingFrame(window, kSendingRect);
  window.Write(3, 5, "Please Wait", kWaitColour);
}

void DrawWaitingWindow(screen::Window& window) {
  DrawSendingFrame(window, kWaitingRect);
  window.Write(3, 3, "Another station is printing a report.", kBoxColour);
  window.Write(4, 3, "This one is sent when it is done.", kBoxColour);
  window.Write(5, 15, "Please Wait", kWaitColour);
  window.Write(7, 3, "Press Esc to stop waiting.", kBoxColour);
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
  return dos::CommandInterpreter(dos::CurrentEnvironment()).has_value();
}

}  // namespace

bool KeepWaitingForOtherStation() {
  screen::Current().Present();
  // Keys already typed are drained before the pause, so an Esc behind other keys is found in this
  // same call.
  while (input::KeyWaiting()) {
    if (input::AskKey() == key::Esc) return false;
  }
  dos::CurrentEnvironment().SleepMs(kSendLockPollMs);
  return true;
}

void SendChosenReport() {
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
  std::optional<screen::Window> waiting;
  SendSteps steps;
  steps.keep_waiting = [&waiting] {
    if (!waiting) {
      waiting.emplace(kWaitingRect);
      DrawWaitingWindow(*waiting);
    }
    return KeepWaitingForOtherStation();
  };
  steps.lock_taken = [&waiting] { waiting.reset(); };
  steps.run = [&ran](std::string_view command_line, int run_lock_fd) {
    ran = true;
    // Without COMSPEC the runtime is started itself, not through a shell: an exit status of 126
    // or 127 is then its own, never taken for "not found" (and the report printed again). It
    // keeps the run lock for as long as it runs.
    framework::RunProgramCommand(command_line, dos::WithoutInterpreter::kDirect, {run_lock_fd});
  };
  SendOutcome outcome = SendReport(settings, PRINT_DESTINATION, steps);
  waiting.reset();
  if (ran) framework::SetUpMouse();
  if (outcome.kind != SendOutcome::Kind::kSent) {
    ShowNotice(TitleFor(outcome.kind), outcome.message);
  }
}

}  // namespace deckrun
