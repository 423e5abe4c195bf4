/*
 * Keeps a pointer to one register block and answers a few interrupt calls by reading and changing
 * it in place. WINT picks a helper by interrupt number; the helper matches AX or AH and returns
 * false, with the block untouched, for a function it does not know.
 */
#include "platform/dos/interrupts.h"

#include "platform/dos/environment.h"

namespace dos {
namespace {

Registers* block_in_use = nullptr;  // not owned: the program's global block

// Slots are four bytes wide in the order of the enum, so that order must not change: ES is 7, at
// offset 28.
size_t SlotOffset(Register reg) { return static_cast<size_t>(reg) * 4; }

bool AnswerMultiplex(Registers& regs) {
  uint16_t ax = regs.Get(Register::AX);
  if (ax == 0x1700) return true;  // no clipboard host: AX stays 1700h
  if (ax == 0x1680) {
    CurrentEnvironment().SleepMs(kTimeSliceMs);
    regs.SetAL(0);
    return true;
  }
  return false;
}

bool AnswerDos(Registers& regs) {
  // Only AH selects the function here; AL may hold anything.
  switch (regs.AH()) {
    case 0x30:
      // The major version goes in the low byte: 22 << 8 | 6 is 1606h, so AL is 6 and AH is 22.
      regs.Set(Register::AX, uint16_t{kDosMinorVersion} << 8 | kDosMajorVersion);
      regs.Set(Register::BX, 0xFF00);
      regs.Set(Register::CX, 0);
      return true;
    case 0x2B:
      regs.SetAL(0xFF);
      return true;
    default:
      return false;
  }
}

bool AnswerSystemServices(Registers& regs) {
  if (regs.Get(Register::AX) != 0x1000) return false;
  CurrentEnvironment().SleepMs(kTimeSliceMs);
  return true;
}

}  // namespace

uint16_t Registers::Get(Register reg) const {
  size_t at = SlotOffset(reg);
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void Registers::Set(Register reg, uint16_t value) {
  size_t at = SlotOffset(reg);
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  bytes[at + 2] = 0;
  bytes[at + 3] = 0;
}

void WINTSETUP(Registers& block) { block_in_use = &block; }

bool WINT(int number) {
  if (!block_in_use) return false;
  switch (number) {
    case 0x2F:
      return AnswerMultiplex(*block_in_use);
    case 0x21:
      return AnswerDos(*block_in_use);
    case 0x15:
      return AnswerSystemServices(*block_in_use);
    default:
      return false;
  }
}

}  // namespace dos
