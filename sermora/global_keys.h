// The global hot keys every Sermora screen runs on an accepted event before its own dispatch.
#pragma once

namespace sermora {

// Runs the program's own hot words and then the mouse kit's; true when one of them took the
// event, which the screen then ignores.
bool GlobalKeysTookEvent();

}  // namespace sermora
