// The register block and the interrupts the programs' start-up and idle loop call.
#include "platform/dos/interrupts.h"

#include <gtest/gtest.h>

#include "platform/dos/environment.h"

namespace {

using dos::Register;

// Checks the emulated interrupts: a test puts values in a register block, calls WINT with an
// interrupt number and reads the answer from the same block. WINTSETUP chooses the block that WINT
// works on, so it has to come first; SetUp does this for block_. Sleeps go to the TestEnvironment,
// which lists them in SleptMs, and TearDown unhooks it before the fixture is destroyed.
class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetEnvironment(&environment_);
    dos::WINTSETUP(block_);
  }
  void TearDown() override { dos::SetEnvironment(nullptr); }
  dos::TestEnvironment environment_;
  dos::Registers block_;
};

TEST(RegisterBlock, SlotsAreLittleEndianInOrder) {
  dos::Registers block;
  // A filler other than zero lets cleared bytes be told from untouched ones.
  block.bytes.fill(0xEE);
  block.Set(Register::AX, 0x1234);
  block.Set(Register::BX, 0xABCD);
  block.Set(Register::ES, 0x0102);
  EXPECT_EQ(block.bytes.size(), 46u);
  // A slot takes four bytes, low byte first: AX starts at 0, BX at 4, CX at 8 and ES at 28.
  EXPECT_EQ(block.bytes[0], 0x34);
  EXPECT_EQ(block.bytes[1], 0x12);
  EXPECT_EQ(block.bytes[2], 0x00);  // the high half of the slot is cleared
  EXPECT_EQ(block.bytes[3], 0x00);
  EXPECT_EQ(block.bytes[4], 0xCD);
  EXPECT_EQ(block.bytes[5], 0xAB);
  EXPECT_EQ(block.bytes[28], 0x02);
  EXPECT_EQ(block.bytes[29], 0x01);
  EXPECT_EQ(block.bytes[8], 0xEE);   // CX untouched
  EXPECT_EQ(block.bytes[32], 0xEE);  // the module's bytes untouched
  EXPECT_EQ(block.AL(), 0x34);
  EXPECT_EQ(block.AH(), 0x12);
  block.SetAL(0xFF);
  EXPECT_EQ(block.Get(Register::AX), 0x12FF);
}

// The probes of the programs' start-up, as a plain DOS host answers them.
TEST_F(Interrupts, ProbesSeeAPlainDosHost) {
  block_.Set(Register::AX, 0x1700);
  EXPECT_TRUE(dos::WINT(0x2F));
  EXPECT_EQ(block_.Get(Register::AX), 0x1700) << "no windowing host";

  block_.Set(Register::AX, 0x3000);
  EXPECT_TRUE(dos::WINT(0x21));
  EXPECT_EQ(block_.AL(), dos::kDosMajorVersion);
  EXPECT_LT(block_.AL(), 20) << "not OS/2";
  EXPECT_EQ(block_.AH(), dos::kDosMinorVersion);

  // Function 0x2B of interrupt 0x21 sets the date, and DOS answers 0xFF in AL when CX and DX hold
  // no valid date, as here.
  block_.Set(Register::CX, 0x4445);
  block_.Set(Register::DX, 0x5351);
  block_.Set(Register::AX, 0x2B01);
  EXPECT_TRUE(dos::WINT(0x21));
  EXPECT_EQ(block_.AL(), 0xFF) << "no multitasker";
  EXPECT_TRUE(environment_.SleptMs().empty()) << "probes do not wait";
}

TEST_F(Interrupts, TimeSliceReleasesSleepBriefly) {
  block_.Set(Register::AX, 0x1680);
  EXPECT_TRUE(dos::WINT(0x2F));
  EXPECT_EQ(block_.AL(), 0);
  block_.Set(Register::AX, 0x1000);
  EXPECT_TRUE(dos::WINT(0x15));
  // One sleep for each of the two calls: above 0 so that an idle loop gives up the processor, and
  // at most 50 ms so that it soon looks for input again.
  ASSERT_EQ(environment_.SleptMs().size(), 2u);
  for (int ms : environment_.SleptMs()) {
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, 50);
  }
}

TEST_F(Interrupts, UnknownCallsLeaveTheBlockAlone) {
  struct Case {
    int number;
    uint16_t ax;
  };
  const Case cases[] = {{0x21, 0x4C00}, {0x21, 0x3D00}, {0x2F, 0x1600}, {0x15, 0x8600},
                        {0x10, 0x0003}, {0x13, 0x0000}, {-1, 0}};
  for (const Case& c : cases) {
    block_.bytes.fill(0x5A);
    block_.Set(Register::AX, c.ax);
    // Copied after AX is set, so the comparison covers the whole block, AX included.
    auto before = block_.bytes;
    EXPECT_FALSE(dos::WINT(c.number)) << std::hex << c.number << " " << c.ax;
    EXPECT_EQ(block_.bytes, before) << std::hex << c.number << " " << c.ax;
  }
}

TEST_F(Interrupts, TheCallUsesTheBlockHandedOver) {
  dos::Registers other;
  other.Set(Register::AX, 0x3000);
  // The latest WINTSETUP counts: block_ gets the same request but must keep its 0x3000.
  dos::WINTSETUP(other);
  block_.Set(Register::AX, 0x3000);
  dos::WINT(0x21);
  EXPECT_EQ(other.AL(), dos::kDosMajorVersion);
  EXPECT_EQ(block_.Get(Register::AX), 0x3000);
}

}  // namespace
