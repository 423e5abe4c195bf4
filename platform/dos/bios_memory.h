// The few bytes of the BIOS data area the programs read and write. Only the keyboard flags byte at
// 0040h:0017h exists: Num Lock, Caps Lock, Scroll Lock and Insert are kept here as the program
// sets them; the two Shift bits come from the terminal (only the Linux console can tell, so
// elsewhere both are never down at once). Every other address reads 0 and ignores writes.
#pragma once

#include <cstdint>
#include <functional>

namespace dos {

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kKeyboardFlagsOffset = 0x0017;

// Bits of the keyboard flags byte.
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;

// The byte at segment:offset.
uint8_t PeekByte(uint16_t segment, uint16_t offset);
// Stores the byte at segment:offset. In the keyboard flags the Shift, Ctrl and Alt bits are
// reported from the terminal and are not stored.
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);

// The keyboard flags byte (0040h:0017h), and storing its lock bits: what PeekByte and PokeByte do
// at that address, named.
uint8_t KeyboardFlags();
void SetKeyboardFlags(uint8_t flags);
// Both Shift keys are down right now (both Shift bits of the keyboard flags byte).
bool BothShiftKeysDown();

// Where the Shift state comes from: a call that answers "both Shift keys are down right now".
// An empty function (the state when the program starts) asks the terminal the program's screen
// is shown on (Backend::BothShiftKeysDown); without one, never.
void SetBothShiftKeysSource(std::function<bool()> both_down);

// Forgets the stored lock states (Num Lock off, like the other locks); for tests.
void ResetKeyboardFlags();

}  // namespace dos
