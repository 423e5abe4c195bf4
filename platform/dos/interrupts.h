// Software interrupts as the programs call them: a 46-byte register block handed once to
// WINTSETUP, then WINT(n) runs interrupt n on it. There is no DOS underneath, so the interrupts the
// programs use are answered as a plain DOS host without a windowing host or multitasker would,
// and the time-slice calls give up the processor for a moment.
#pragma once

#include <array>
#include <cstdint>

namespace dos {

enum class Register { AX = 0, BX, CX, DX, SI, DI, DS, ES };

// The register block: one 32-bit little-endian slot each for AX, BX, CX, DX, SI, DI, DS and ES in
// that order, the 16-bit register in the low half of its slot; bytes 32..45 are the module's.
struct Registers {
  std::array<uint8_t, 46> bytes{};

  uint16_t Get(Register reg) const;
  void Set(Register reg, uint16_t value);  // the high half of the slot becomes 0
  uint8_t AL() const { return bytes[0]; }
  uint8_t AH() const { return bytes[1]; }
  void SetAL(uint8_t value) { bytes[0] = value; }
  void SetAH(uint8_t value) { bytes[1] = value; }
};

// How long one time-slice release gives up the processor.
inline constexpr int kTimeSliceMs = 10;

// The DOS version a plain host reports (6.22); major versions of 20 and more mean OS/2.
inline constexpr uint8_t kDosMajorVersion = 6;
inline constexpr uint8_t kDosMinorVersion = 22;

// Remembers the block for later WINT calls. The block must outlive them (it is a program global).
void WINTSETUP(Registers& block);

// Runs software interrupt `number` on the block given to WINTSETUP. Answered:
//   2Fh AX=1700h (clipboard probe): no windowing host, AX unchanged.
//   2Fh AX=1680h (release time slice): sleeps briefly, AL = 0.
//   21h AH=30h (DOS version): AL = 6, AH = 22, BX = FF00h, CX = 0.
//   21h AH=2Bh (set date, also the multitasker probe): AL = FFh; the system date is never set.
//   15h AX=1000h (multitasker time slice): sleeps briefly.
// Any other call leaves the block unchanged and returns false, as does a call before WINTSETUP.
bool WINT(int number);

}  // namespace dos
