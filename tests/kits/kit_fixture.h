// The mouse kit on a headless terminal and a test clock, reset with a program's five blocks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kits/floating_pointer.h"
#include "platform/kits/mouse_trap.h"
#include "tests/support/headless_terminal_test.h"

namespace kits_test {

// The programs' hot-word table in the kit's byte form: 7 word bytes, keystroke low byte first.
inline std::vector<uint8_t> ProgramHotWords() {
  struct Entry {
    const char* word;
    uint16_t keystroke;
  };
  static const Entry kEntries[] = {
      {"ADD", 9},          {"CHANGE", 10},    {"DELETE", 11},      {"COPY", 0x372A},
      {"OK", 0x1C0A},      {"DONE", 0x1C0A},  {"YES", 0x1C0A},     {"ACCEPT", 0x1C0A},
      {"SELECT", 0x1C0D},  {"VIEW", 0x1C0D},  {"CANCEL", 4},       {"NO", 4},
      {"EXIT", 4},         {"QUIT", 6},       {"F1_KEY", 0x3B00},  {"F2_KEY", 0x1C0A},
      {"HELP", 0x3B00},    {"F1", 0x3B00},    {"F2", 0x1C0A},      {"F3", 4},
      {"F4", 5},           {"LOOKUP", 5},     {"CTRL_F1", 0x5E00}, {"ESC", 0x011B},
      {"SKIP", 0x011B},    {"PGUP", 0x4900},  {"PGDN", 0x5100},    {"TAG", 0x1414},
      {"TAG_ALL", 0x1E01}, {"UNTAG", 0x1615}, {"F3_KEY", 4},       {"F4_KEY", 5},
  };
  std::vector<uint8_t> block;
  for (const Entry& entry : kEntries) {
    std::string word = entry.word;
    word.resize(7, ' ');
    block.insert(block.end(), word.begin(), word.end());
    block.push_back(static_cast<uint8_t>(entry.keystroke & 0xFF));
    block.push_back(static_cast<uint8_t>(entry.keystroke >> 8));
  }
  return block;
}

inline std::vector<uint8_t> ProgramDisplaySettings() {
  return {0x00, 0xB0, 0x20, 0x07, 0x07, 0xB1, 0xB1, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x70, 0x71, 0x07,
          0x01, 0x00, 0x20, 0x20, 0x20, 0x10, 0x11, 0,    0,    0,    0,    0,    0,    0,    0};
}

inline std::array<uint8_t, 15> CursorSet(uint8_t arrow) {
  return {0xCF, 0xD0, 0xE1, 0xCE, 0xD8, 0xE2, 0xD5, 0xE4,
          0xD3, 0xE5, 0xD1, 0xE6, 0xC6, 0xE7, arrow};
}

class KitTest : public test_support::HeadlessTerminalTest {
 protected:
  KitTest() {
    shared.requests.keep_screen = true;
    Reset();
  }
  ~KitTest() override {
    kits::SwitchFloatingPointerOff();
    kits::EndMouseTrap();
    kits::SetToggleFieldTest(nullptr);
  }

  void Reset() { kits::ResetMouseTrap(shared, hot_words, click_place, text, display_settings); }

  // Runs the terminal script through the input layer (the kit translates clicks as they arrive)
  // and returns every key taken, in order, until the script is used up.
  std::vector<int> KeysAfterInput() {
    terminal.PushWait(1);  // a pause, so the last clicks are translated before the hang-up
    terminal.PushHangUp();
    std::vector<int> keys;
    try {
      for (;;) keys.push_back(input::AskKey());
    } catch (const input::EndOfInput&) {
    }
    return keys;
  }

  void Click(int row, int column, int button = 0) { terminal.PushClick(row, column, button); }
  void Mouse(term::MouseEvent::Action action, int row, int column, int button = 0) {
    terminal.PushMouse(term::MouseEvent{action, button, row, column});
  }

  kits::KitExchange shared;
  kits::ClickPlace click_place;
  kits::ClickedWord text;
  std::vector<uint8_t> hot_words = ProgramHotWords();
  std::vector<uint8_t> display_settings = ProgramDisplaySettings();
};

}  // namespace kits_test
