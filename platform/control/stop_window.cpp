/*
 * Shows a message in a box and turns the answering key into a plain return or an EndProgram throw.
 * FatalStop builds on Stop: Esc has already thrown there, so its own EndProgram serves the Enter
 * case.
 */
#include "platform/control/stop_window.h"

#include "platform/control/program_control.h"
#include "platform/help/help_file.h"
#include "platform/help/framed_notice.h"
#include "platform/input/input.h"

namespace control {
namespace {

constexpr size_t kMessageWidth = 70;

}  // namespace

std::vector<std::string> StopMessageLines(std::string_view message) {
  return help::WrapLines({"'" + std::string(message) + "'"}, kMessageWidth);
}

void Stop(std::string_view message) {
  help::NoticeBox box(kStopTitle, StopMessageLines(message), kStopPrompt);
  while (true) {
    int pressed = input::AskKey();
    if (pressed == key::Esc) EndProgram(kStopExitCode);
    if (pressed == key::Enter) return;
  }
}

void FatalStop(std::string_view message) {
  Stop(message);
  EndProgram(kStopExitCode);
}

}  // namespace control
