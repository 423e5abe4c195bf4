// Deckrun, the report runner, on the real terminal: the platform starts the main procedure and
// ends with its result.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "deckrun/deckrun_program.h"
#include "framework/program_arguments.h"
#include "platform/term/ncurses/ncurses_backend.h"

namespace {

constexpr const char* kUsage =
    "usage: deckrung [--help | --version]\n"
    "The report runner on the full screen (DECKRUN starts it the same way). Start it in the\n"
    "office's data folder: it keeps RWSETUP.DAT there (made empty the first time) and writes\n"
    "RWARF.ARF and RWSER.BAT there for the report writer. See deckrung(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Before the terminal: an argument must not start the screen or make files.
  if (std::optional<int> ended = framework::EndForArguments(argc, argv, "deckrung", kUsage)) {
    return *ended;
  }
  std::string error;
  std::unique_ptr<term::NcursesBackend> terminal = term::NcursesBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "deckrung: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  return deckrun::RunDeckrung(*terminal);
}
