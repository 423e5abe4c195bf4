// The keyboard flags byte: lock states kept as the program sets them, Shift from the terminal.
#include "platform/dos/bios_memory.h"

#include <gtest/gtest.h>

#include "platform/screen/screen.h"

namespace {

// Exercises the emulated keyboard flags byte at 0x40:0x17 through PeekByte and PokeByte, and
// through the named calls, which share its state. Lock and Insert bits are stored as written,
// while the two Shift bits are worked out at each read, from the installed source function or else
// from the terminal attached to the screen. Flags and source outlive a single test, so the fixture
// resets the flags on both sides of it and removes the source at the end.
class KeyboardFlags : public ::testing::Test {
 protected:
  void SetUp() override { dos::ResetKeyboardFlags(); }
  void TearDown() override {
    dos::ResetKeyboardFlags();
    dos::SetBothShiftKeysSource(nullptr);
  }
  static uint8_t Flags() { return dos::PeekByte(0x40, 0x17); }
  static void SetFlags(uint8_t value) { dos::PokeByte(0x40, 0x17, value); }
};

TEST_F(KeyboardFlags, NumLockOffAndBackKeepsCapsLock) {
  SetFlags(dos::kNumLock | dos::kCapsLock);
  uint8_t opened_with = Flags();
  SetFlags(Flags() & ~dos::kNumLock);  // the calendar switches Num Lock off
  EXPECT_EQ(Flags(), dos::kCapsLock);
  // Takes just the Num Lock bit from the saved byte; putting the whole byte back would undo a Caps
  // Lock change made in between.
  SetFlags((Flags() & ~dos::kNumLock) | (opened_with & dos::kNumLock));  // and back
  EXPECT_EQ(Flags(), dos::kNumLock | dos::kCapsLock);
}

TEST_F(KeyboardFlags, ShiftBitsComeFromTheTerminalOnly) {
  EXPECT_EQ(Flags() & (dos::kLeftShift | dos::kRightShift), 0) << "never both without a source";
  // Ctrl and Alt are written along with Shift, and the zero read back shows that none of the four
  // is stored.
  SetFlags(dos::kLeftShift | dos::kRightShift | dos::kCtrl | dos::kAlt);
  EXPECT_EQ(Flags(), 0) << "the program cannot press Shift";
  bool down = true;
  dos::SetBothShiftKeysSource([&down] { return down; });
  EXPECT_EQ(Flags() & (dos::kLeftShift | dos::kRightShift), dos::kLeftShift | dos::kRightShift);
  EXPECT_TRUE(dos::BothShiftKeysDown());
  down = false;
  EXPECT_EQ(Flags() & (dos::kLeftShift | dos::kRightShift), 0);
  EXPECT_FALSE(dos::BothShiftKeysDown());
}

TEST_F(KeyboardFlags, TheNamedCallsAreTheByteAtItsAddress) {
  dos::SetKeyboardFlags(dos::kNumLock | dos::kLeftShift);
  EXPECT_EQ(Flags(), dos::kNumLock) << "Shift is not stored";
  SetFlags(dos::kCapsLock | dos::kInsert);
  EXPECT_EQ(dos::KeyboardFlags(), dos::kCapsLock | dos::kInsert);
}

// A terminal that only answers the Shift question.
class ShiftTerminal : public term::Backend {
 public:
  void WriteRun(int, int, const term::Cell*, int) override {}
  void SetCursor(int, int, bool, bool) override {}
  void Flush() override {}
  term::InputEvent ReadEvent(int) override { return {}; }
  void Beep(int, int) override {}
  void Suspend() override {}
  void Resume() override {}
  bool HasMouse() const override { return false; }
  bool DrawsUtf8() const override { return true; }
  bool BothShiftKeysDown() override { return both_down; }
  bool both_down = false;
};

TEST_F(KeyboardFlags, WithoutASourceTheScreensTerminalIsAsked) {
  ShiftTerminal terminal;
  screen::Current().Attach(&terminal);
  SetFlags(dos::kNumLock);
  EXPECT_EQ(Flags(), dos::kNumLock);
  terminal.both_down = true;
  EXPECT_EQ(Flags(), dos::kNumLock | dos::kLeftShift | dos::kRightShift);
  // The screen holds a pointer to a local object, so it is detached before that object ends.
  screen::Current().Attach(nullptr);
  EXPECT_EQ(Flags(), dos::kNumLock);
}

TEST_F(KeyboardFlags, SameByteUnderEverySegmentName) {
  SetFlags(dos::kInsert | dos::kScrollLock);
  // Real-mode addresses are segment * 16 + offset: 0x40:0x17, 0x0000:0x0417 and 0x0041:0x0007 all
  // come to 0x417.
  EXPECT_EQ(dos::PeekByte(0x0000, 0x0417), dos::kInsert | dos::kScrollLock);
  EXPECT_EQ(dos::PeekByte(0x0041, 0x0007), dos::kInsert | dos::kScrollLock);
  dos::PokeByte(0x0000, 0x0417, dos::kNumLock);
  EXPECT_EQ(Flags(), dos::kNumLock);
}

TEST_F(KeyboardFlags, OtherAddressesReadZeroAndIgnoreWrites) {
  SetFlags(dos::kNumLock);
  for (uint16_t offset : {0x16, 0x18, 0x00, 0xFFFF}) {
    dos::PokeByte(0x40, offset, 0xFF);
    EXPECT_EQ(dos::PeekByte(0x40, offset), 0) << offset;
  }
  dos::PokeByte(0xB800, 0x0000, 0x41);
  EXPECT_EQ(dos::PeekByte(0xB800, 0x0000), 0);
  EXPECT_EQ(Flags(), dos::kNumLock);
}

}  // namespace
