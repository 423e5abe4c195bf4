/*
 * Emulates one byte of BIOS memory by combining stored lock bits with a live Shift answer. Peeks
 * and pokes at its address go through the same getter and setter as the named calls, so both
 * routes share one state. Shift is asked for again on each read and is never cached.
 */
#include "platform/dos/bios_memory.h"

#include <utility>

#include "platform/screen/screen.h"

namespace dos {
namespace {

constexpr uint8_t kReportedBits = kRightShift | kLeftShift | kCtrl | kAlt;

uint8_t stored_locks = 0;
std::function<bool()> both_shift_keys_down;

bool IsKeyboardFlags(uint16_t segment, uint16_t offset) {
  // The same byte can be named from any segment; compare the linear address.
  uint32_t linear = uint32_t{segment} * 16 + offset;
  // 0000h:0417h matches too: 0 * 16 + 417h equals 40h * 16 + 17h.
  return linear == uint32_t{kBiosDataSegment} * 16 + kKeyboardFlagsOffset;
}

// The installed source, else the terminal the program's screen is shown on.
bool AskBothShiftKeysDown() {
  if (both_shift_keys_down) return both_shift_keys_down();
  term::Backend* terminal = screen::Current().backend();
  return terminal && terminal->BothShiftKeysDown();
}

}  // namespace

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return IsKeyboardFlags(segment, offset) ? KeyboardFlags() : 0;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  if (IsKeyboardFlags(segment, offset)) SetKeyboardFlags(value);
}

uint8_t KeyboardFlags() {
  uint8_t flags = stored_locks;
  if (AskBothShiftKeysDown()) flags |= kRightShift | kLeftShift;
  return flags;
}

void SetKeyboardFlags(uint8_t flags) {
  // Writing 23h keeps only 20h, so a program that writes back what it read cannot leave a Shift
  // bit stuck on.
  stored_locks = flags & static_cast<uint8_t>(~kReportedBits);
}

bool BothShiftKeysDown() {
  const uint8_t flags = KeyboardFlags();
  return (flags & kLeftShift) != 0 && (flags & kRightShift) != 0;
}

void SetBothShiftKeysSource(std::function<bool()> both_down) {
  both_shift_keys_down = std::move(both_down);
}

void ResetKeyboardFlags() { stored_locks = 0; }

}  // namespace dos
