// The data the program hands to the mouse kits: the hot-word table, the display settings, the
// two small work areas and the floating cursor's character set. The kits read these values; they
// decide what a click on a word stuffs and which character codes the floating cursor redefines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace framework {

// One entry of the hot-word table: a word of up to 7 characters and the keystroke a click on it
// stuffs, in the keyboard BIOS form (scan code * 256 + character); 1..31 is a pseudo-key.
struct HotWordEntry {
  std::string_view word;
  uint16_t keystroke;
};

inline constexpr int kHotWordCount = 32;
inline constexpr int kHotWordEntryBytes = 9;  // 7 characters, blank padded, and a 16-bit keystroke

// The 32 words and their keystrokes.
const std::array<HotWordEntry, kHotWordCount>& HotWordTable();

// The table as the kit's 288-byte block: each word blank-padded to 7 bytes, then the keystroke
// low byte first.
std::vector<uint8_t> HotWordBlock();

// The kit's display settings (30 bytes).
const std::array<uint8_t, 30>& DisplaySettingsBlock();

// The 14 character codes the floating cursor kit redefines, followed by the arrow switch
// (CURSOR_ARROW as it is when called).
std::array<uint8_t, 15> CursorCharacterSet();

// The marks that replace the plain check-box and radio marks while the floating cursor is on:
// a blank and two redefined characters each.
inline constexpr std::string_view kFloatingRadioOff = "\x20\xC6\xE7";
inline constexpr std::string_view kFloatingRadioOn = "\x20\xD1\xE6";
inline constexpr std::string_view kFloatingCheckOff = "\x20\xD3\xE5";
inline constexpr std::string_view kFloatingCheckOn = "\x20\xD5\xE4";

}  // namespace framework
