// Setting the mouse up again after another program had the terminal, the way the program start
// does it.
#pragma once

namespace deckrun {

// Resets the mouse kit with the program's five blocks, decides afresh whether the floating cursor
// is used (no mouse or a file "NOAKA": not; a file "NOAKAM", a windowing host or OS/2: a block
// pointer instead of the arrow) and, when it is, switches it on and takes its check-box and radio
// marks; otherwise the plain marks are put back.
void SetUpMouseAgain();

}  // namespace deckrun
