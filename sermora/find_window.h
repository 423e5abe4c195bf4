// The Find window over the tape table: a text, and each Enter highlights the next tape whose
// title or speaker holds it.
#pragma once

#include "platform/keys/keycodes.h"

namespace sermora {

// The key on the tape table that opens the Find window.
inline constexpr int kFindKey = key::Ctrl('F');

// Runs the Find window. Called from the tape table's own keys with the highlighted tape in the
// TAPES buffer; the search goes on from it, and Esc leaves the last tape found highlighted.
void FindWindow();

}  // namespace sermora
