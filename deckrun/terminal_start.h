// Taking over the real terminal for the program (kept apart from the screen code, whose names
// the terminal library's own would clash with).
#pragma once

#include <memory>
#include <string>

#include "platform/term/backend.h"

namespace deckrun {

// The terminal on standard input and output, or nullptr with a message for the user in error.
std::unique_ptr<term::Backend> OpenTerminal(std::string& error);

}  // namespace deckrun
