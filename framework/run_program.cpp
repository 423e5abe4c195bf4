#include "framework/run_program.h"

#include "framework/block_frame.h"
#include "framework/globals.h"
#include "framework/kit_settings.h"
#include "framework/main_procedure.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/run_command.h"
#include "platform/help/framed_notice.h"
#include "platform/help/help_file.h"
#include "platform/input/input.h"
#include "platform/kits/floating_pointer.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/window.h"

namespace framework {

namespace {

namespace colour = screen::colour;
constexpr uint8_t kBoxAttr = colour::Attr(colour::LightGrey, colour::Red);
constexpr uint8_t kLoadingAttr = 0x80 | colour::Attr(colour::White, colour::Red);

// The " Loading " box at rows 12 to 14, columns 36 to 46; the rest of the screen stays.
void DrawLoadingBox(screen::Window& box) {
  box.Put(1, 1, {kFullBlock, kBoxAttr});
  box.Repeat(1, 2, kUpperHalfBlock, 9, kBoxAttr);
  box.Put(1, 11, {kFullBlock, kBoxAttr});
  box.Put(2, 1, {kLeftHalfBlock, kBoxAttr});
  box.Write(2, 2, " Loading ", kLoadingAttr);
  box.Put(2, 11, {kRightHalfBlock, kBoxAttr});
  box.Put(3, 1, {kFullBlock, kBoxAttr});
  box.Repeat(3, 2, kLowerHalfBlock, 9, kBoxAttr);
  box.Put(3, 11, {kFullBlock, kBoxAttr});
}

constexpr size_t kReasonWidth = 64;

// Says that the command did not run, or failed, and waits until the user has read it.
void ShowCommandFailure(std::string_view command_line, const dos::CommandOutcome& outcome) {
  const bool not_started = dos::CommandDidNotStart(outcome);
  const std::string line = "\"" + dos::TrimCommandLine(command_line) + "\"";
  std::vector<std::string> lines =
      help::WrapLines({line + (not_started ? " could not be run:" : " failed:"),
                       dos::DescribeCommandFailure(outcome)},
                      kReasonWidth);
  help::NoticeBox box(not_started ? "Command Not Run" : "Command Failed", lines,
                      "Press any key to go on");
  screen::Current().Beep(800, 150);
  WaitForKeyWithPointer();
}

}  // namespace

dos::CommandOutcome RunProgramCommand(std::string_view command_line,
                                      dos::WithoutInterpreter without,
                                      const std::vector<int>& kept_open) {
  screen::Window box(screen::Rect{12, 36, 3, 11});
  DrawLoadingBox(box);
  screen::Current().Present();
  // The screen as it stands stays while the command runs, and under anything said afterwards: a
  // kit that paints its background when reset (Deckrun's) must not take it away.
  const screen::Image shown = screen::Current().Save();

  kits::ReleaseMouse();
  if (CURSOR_KIT) kits::SwitchFloatingPointerOff();
  ResetMouseKit();
  screen::Current().Restore(shown);
  OpenProgramFiles(1);

  dos::CommandOutcome outcome = dos::RunCommand(command_line, screen::Current().backend(),
                                                dos::CurrentEnvironment(), without, kept_open);
  // The terminal is gone, or the program was asked to end: the command was told as well.
  if (outcome.ended_for != 0) throw input::EndOfInput();

  ResetMouseKit();
  screen::Current().Restore(shown);
  if (CURSOR_KIT) {
    // The style stays the one decided at start: storing the switch-on result instead would bring
    // the floating arrow back for a user who chose the block cursor (or runs under a host that
    // cannot show the arrow) after every run.
    int on = kits::SwitchFloatingPointerOn(CursorCharacterSet());
    kits::Exchange().requests.floating_arrow = on == 1 && CURSOR_ARROW;
  }
  OpenProgramFiles();
  LAST_KEY_TIME = dates::TimeOfDay();
  if (!dos::DescribeCommandFailure(outcome).empty()) {
    ShowCommandFailure(command_line, outcome);
    LAST_KEY_TIME = dates::TimeOfDay();
  }
  return outcome;
}

}  // namespace framework
