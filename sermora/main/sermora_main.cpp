// Sermora, the tape catalog, on the real terminal.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "framework/program_arguments.h"
#include "platform/term/ncurses/ncurses_backend.h"
#include "sermora/sermora_program.h"

namespace {

constexpr const char* kUsage =
    "usage: sermora [--help | --version]\n"
    "The tape catalog on the full screen. Start it in the office's data folder: it keeps\n"
    "TAPES.DAT, CATEGORY.DAT and NAME.DAT there (made empty the first time). See sermora(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Before the terminal: an argument must not start the screen or make files.
  if (std::optional<int> ended = framework::EndForArguments(argc, argv, "sermora", kUsage)) {
    return *ended;
  }
  std::string error;
  std::unique_ptr<term::NcursesBackend> terminal = term::NcursesBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "sermora: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  return sermora::SermoraMain(*terminal);
}
