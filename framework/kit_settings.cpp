/*
 * Supplies the fixed tables for the mouse kits and packs the hot words into the byte layout the
 * kit takes. HotWordTable pairs words with keystrokes, and HotWordBlock flattens it in table
 * order. The block is a fresh copy, so changing it leaves the table as it was.
 */
#include "framework/kit_settings.h"

#include "framework/globals.h"

namespace framework {

namespace {

// Keystrokes in the keyboard BIOS form.
constexpr uint16_t kBiosF1 = 0x3B00;
constexpr uint16_t kBiosCtrlF1 = 0x5E00;
constexpr uint16_t kBiosCtrlEnter = 0x1C0A;
constexpr uint16_t kBiosEnter = 0x1C0D;
constexpr uint16_t kBiosEsc = 0x011B;
constexpr uint16_t kBiosPgUp = 0x4900;
constexpr uint16_t kBiosPgDn = 0x5100;
constexpr uint16_t kBiosKeypadStar = 0x372A;
// Scan code 0x14 in the high byte and character 0x14 in the low one; here the two happen to be
// equal.
constexpr uint16_t kBiosCtrlT = 0x1414;
constexpr uint16_t kBiosCtrlA = 0x1E01;
constexpr uint16_t kBiosCtrlU = 0x1615;

// Pseudo-keys (see key::Pseudo* in platform/keys/keycodes.h).
constexpr uint16_t kExit = 4;
constexpr uint16_t kLookup = 5;
constexpr uint16_t kQuit = 6;
constexpr uint16_t kAdd = 9;
constexpr uint16_t kChange = 10;
constexpr uint16_t kDelete = 11;

}  // namespace

const std::array<HotWordEntry, kHotWordCount>& HotWordTable() {
  // The array's size is fixed, so removing a row without lowering kHotWordCount leaves an entry
  // with an empty word and keystroke 0, packed as seven blanks and two zero bytes.
  static const std::array<HotWordEntry, kHotWordCount> table = {{
      {"ADD", kAdd},
      {"CHANGE", kChange},
      {"DELETE", kDelete},
      {"COPY", kBiosKeypadStar},
      {"OK", kBiosCtrlEnter},
      {"DONE", kBiosCtrlEnter},
      {"YES", kBiosCtrlEnter},
      {"ACCEPT", kBiosCtrlEnter},
      {"SELECT", kBiosEnter},
      {"VIEW", kBiosEnter},
      {"CANCEL", kExit},
      {"NO", kExit},
      {"EXIT", kExit},
      {"QUIT", kQuit},
      {"F1_KEY", kBiosF1},
      {"F2_KEY", kBiosCtrlEnter},
      {"HELP", kBiosF1},
      {"F1", kBiosF1},
      {"F2", kBiosCtrlEnter},
      {"F3", kExit},
      {"F4", kLookup},
      {"LOOKUP", kLookup},
      {"CTRL_F1", kBiosCtrlF1},
      {"ESC", kBiosEsc},
      {"SKIP", kBiosEsc},
      {"PGUP", kBiosPgUp},
      {"PGDN", kBiosPgDn},
      {"TAG", kBiosCtrlT},
      {"TAG_ALL", kBiosCtrlA},
      {"UNTAG", kBiosCtrlU},
      {"F3_KEY", kExit},
      {"F4_KEY", kLookup},
  }};
  return table;
}

std::vector<uint8_t> HotWordBlock() {
  std::vector<uint8_t> block;
  block.reserve(kHotWordCount * kHotWordEntryBytes);
  for (const HotWordEntry& entry : HotWordTable()) {
    // Writes exactly 7 bytes whatever the word's length, which keeps each entry at 9; "OK" gets
    // five blanks, and an eighth letter would be dropped.
    for (std::size_t i = 0; i < 7; ++i) {
      block.push_back(i < entry.word.size() ? static_cast<uint8_t>(entry.word[i]) : ' ');
    }
    // kBiosEnter, 0x1C0D, goes out as 0x0D then 0x1C; the pseudo-key kExit as 4 then 0.
    block.push_back(static_cast<uint8_t>(entry.keystroke & 0xFF));
    block.push_back(static_cast<uint8_t>(entry.keystroke >> 8));
  }
  return block;
}

const std::array<uint8_t, 30>& DisplaySettingsBlock() {
  static const std::array<uint8_t, 30> settings = {
      0x00, 0xB0, 0x20, 0x07, 0x07, 0xB1, 0xB1, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x70, 0x71, 0x07,
      0x01, 0x00, 0x20, 0x20, 0x20, 0x10, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  return settings;
}

std::array<uint8_t, 15> CursorCharacterSet() {
  // The eight codes from 0xD5 on appear again, in pairs, in the kFloating marks of the header, so
  // the two must change together. The last byte follows CURSOR_ARROW, so a set built before the
  // switch changes is out of date.
  return {0xCF, 0xD0, 0xE1, 0xCE, 0xD8,
          0xE2, 0xD5, 0xE4, 0xD3, 0xE5,
          0xD1, 0xE6, 0xC6, 0xE7, static_cast<uint8_t>(CURSOR_ARROW ? 1 : 0)};
}

}  // namespace framework
