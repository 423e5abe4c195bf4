#include "platform/kits/bios_keystroke.h"

#include <array>

#include "platform/keys/keycodes.h"

namespace kits {

namespace {

// Scan codes of the letter keys, in keyboard order.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};

int LetterOfScan(uint8_t scan) {
  for (std::size_t i = 0; i < kLetterScan.size(); ++i) {
    if (kLetterScan[i] == scan) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Function keys: F1..F10 have consecutive scan codes per shift state, F11 and F12 sit apart.
int FunctionKey(uint8_t scan) {
  struct Range {
    uint8_t first_ten, eleven;
    int (*code)(int);
  };
  static constexpr Range kRanges[] = {
      {0x3B, 0x85, key::F},
      {0x54, 0x87, key::ShiftF},
      {0x5E, 0x89, key::CtrlF},
      {0x68, 0x8B, key::AltF},
  };
  for (const Range& range : kRanges) {
    if (scan >= range.first_ten && scan < range.first_ten + 10) {
      return range.code(scan - range.first_ten + 1);
    }
    if (scan == range.eleven || scan == range.eleven + 1) {
      return range.code(scan - range.eleven + 11);
    }
  }
  return 0;
}

// Keys with no character (the character byte is 0 or E0h).
int ExtendedKey(uint8_t scan) {
  switch (scan) {
    case 0x0F:
      return key::ShiftTab;
    case 0x47:
      return key::Home;
    case 0x48:
      return key::Up;
    case 0x49:
      return key::PgUp;
    case 0x4B:
      return key::Left;
    case 0x4D:
      return key::Right;
    case 0x4F:
      return key::End;
    case 0x50:
      return key::Down;
    case 0x51:
      return key::PgDn;
    case 0x52:
      return key::Ins;
    case 0x53:
      return key::Del;
    case 0x72:
      return key::CtrlPrtSc;
    case 0x73:
      return key::CtrlLeft;
    case 0x74:
      return key::CtrlRight;
    case 0x75:
      return key::CtrlEnd;
    case 0x76:
      return key::CtrlPgDn;
    case 0x77:
      return key::CtrlHome;
    case 0x84:
      return key::CtrlPgUp;
    default:
      break;
  }
  if (int letter = LetterOfScan(scan)) return 1088 + letter;  // Alt-letter
  return FunctionKey(scan);
}

}  // namespace

int KeyCodeFromBios(uint16_t keystroke) {
  if (keystroke >= 1 && keystroke <= 31) return keystroke;  // a pseudo-key
  const auto scan = static_cast<uint8_t>(keystroke >> 8);
  const auto character = static_cast<uint8_t>(keystroke & 0xFF);
  if (character == 0x00 || character == 0xE0) return ExtendedKey(scan);
  // Keypad keys carry their character but are keys of their own.
  if (scan == 0x37 && character == '*') return key::KeypadStar;
  if (scan == 0x4A && character == '-') return key::KeypadMinus;
  if (scan == 0x4E && character == '+') return key::KeypadPlus;
  // Esc, Enter, Backspace and Tab share their characters with Ctrl-[, Ctrl-M, Ctrl-H and Ctrl-I;
  // the scan code tells them apart (0: a keystroke made up without a scan code).
  const bool own_key_or_unknown = scan == 0 || LetterOfScan(scan) == 0;
  switch (character) {
    case 0x1B:
      return key::Esc;
    case 0x0D:
      if (own_key_or_unknown) return key::Enter;
      break;
    case 0x0A:
      if (scan == 0x1C) return key::CtrlEnter;
      break;
    case 0x08:
      if (own_key_or_unknown) return key::Backspace;
      break;
    case 0x09:
      if (own_key_or_unknown) return key::Tab;
      break;
    case 0x7F:
      return key::CtrlBackspace;
    default:
      break;
  }
  if (character >= 1 && character <= 26) return 576 + character;  // Ctrl-letter
  if (character >= 32 && character <= 254) return character;
  return 0;
}

}  // namespace kits
