// Keystrokes in the keyboard BIOS form (scan code * 256 + character), as the hot-word table
// holds them, turned into the key codes the programs see.
#pragma once

#include <cstdint>

namespace kits {

// The key code of a BIOS keystroke; a value 1..31 is a pseudo-key and stays as it is. Returns 0
// for a keystroke this keyboard cannot produce (it is then not stuffed).
int KeyCodeFromBios(uint16_t keystroke);

}  // namespace kits
