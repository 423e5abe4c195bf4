// Deckrun, the report runner, on the real terminal: the platform starts the main procedure and
// ends with its result.
#include <cstdio>
#include <memory>
#include <string>

#include "deckrun/deckrun_program.h"
#include "platform/term/ncurses/ncurses_backend.h"

int main() {
  std::string error;
  std::unique_ptr<term::NcursesBackend> terminal = term::NcursesBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "deckrung: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  return deckrun::RunDeckrung(*terminal);
}
