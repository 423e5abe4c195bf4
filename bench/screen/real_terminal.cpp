/*
 * Opens the ncurses terminal for callers that see only term::Backend.
 */
#include "bench/screen/real_terminal.h"

#include "platform/term/ncurses/ncurses_backend.h"

std::unique_ptr<term::Backend> OpenRealTerminal(std::string& error) {
  return term::NcursesBackend::Open(error);
}
