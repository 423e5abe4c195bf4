// The Sermora program as a whole: the main procedure with its start-up, the first screens and the
// way out.
#pragma once

namespace sermora {

// Runs the program on the real terminal and returns its exit status.
int RunSermora();

}  // namespace sermora
