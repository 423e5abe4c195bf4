// Sermora, the tape catalog, on the real terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/term/ncurses/ncurses_backend.h"
#include "sermora/sermora_program.h"

// Owns the terminal until SermoraMain returns; if it cannot be opened, the reason goes to stderr
// and the program never starts.
int main() {
  std::string error;
  std::unique_ptr<term::NcursesBackend> terminal = term::NcursesBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "sermora: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  return sermora::SermoraMain(*terminal);
}
