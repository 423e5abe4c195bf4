/*
 * Opens the ncurses backend, passing its result and error text straight through.
 */
#include "deckrun/terminal_start.h"

#include "platform/term/ncurses/ncurses_backend.h"

namespace deckrun {

std::unique_ptr<term::Backend> OpenTerminal(std::string& error) {
  return term::NcursesBackend::Open(error);
}

}  // namespace deckrun
