// A data file of the earlier format (slots without generations) is refused by the programs with
// what to run, and `recfile upgrade` brings it across whole: the same records at the same
// positions, key files still valid, the old file kept.
#include "platform/store/upgrade.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/store/byte_order.h"
#include "platform/store/data_file.h"
#include "platform/store/error_code.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"
#include "tools/recfile/commands.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, because the default-constructed iterator
// marks end of stream and is met at once.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// call on the path sees the new bytes.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same file as an earlier release wrote it: version 1, each slot without its generation.
void MakeFirstFormat(const std::string& path) {
  std::string bytes = ReadAll(path);
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint32_t header_length = store::bytes::GetLe32(raw + 12);
  const uint32_t slot = store::bytes::GetLe32(raw + 20);
  const uint32_t slots = store::bytes::GetLe32(raw + 40);
  std::string old = bytes.substr(0, header_length);
  // Stores the value low byte first, as GetLe32 reads it back: 97 becomes 61 00 00 00 in hex.
  auto put = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) old[at + i] = char((value >> (8 * i)) & 0xFF);
  };
  put(8, 1);
  // Must agree with the bytes kept per slot below. A tape slot of 101 bytes becomes 97: one
  // leading byte and the 96-byte record.
  put(20, slot - 4);
  for (uint32_t p = 0; p < slots; ++p) {
    const std::string s = bytes.substr(header_length + size_t{p} * slot, slot);
    // Keeps the slot's first byte and its record, and drops what lies between them. Free slots go
    // through the same cut, so positions do not shift.
    old += s.substr(0, 1) + s.substr(store::kSlotRecordOffset);
  }
  WriteAll(path, old);
}

// Starts a test with a first-format file of 28 tapes, key files made by the current code, and a
// model of the tapes to compare with afterwards.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 30; ++i) {
      SetTape(file, 80000 + i, "T" + std::to_string(i), "tape " + std::to_string(i), "CAT");
      ASSERT_TRUE(file.Add().ok());
    }
    for (int position : {4, 9}) {  // free slots in the chain, which must survive
      ASSERT_TRUE(file.Get(position).ok());
      ASSERT_TRUE(file.Delete().ok());
    }
    // The model is taken while the file is still in the current format, since Open refuses it once
    // it is converted.
    before_ = TapesIn(file);
    ASSERT_TRUE(file.Close().ok());
    MakeFirstFormat(path_);
  }

  // Declared before path_, whose initializer uses it; members are initialized in order of
  // declaration.
  ScratchFolder folder_;
  const std::string path_ = folder_.File("TAPES.DAT");
  TapeModel before_;
};

TEST_F(UpgradeTest, AnOldFileIsRefusedWithWhatToRunAndTheUpgradeBringsItAcrossWhole) {
  {
    RecordFile file(path_, TapesDecl());
    store::Status opened = file.Open(Access::kShared);
    EXPECT_EQ(opened.code(), err::kInvalidDataFile);
    EXPECT_NE(opened.detail().find("recfile upgrade"), std::string::npos) << opened.ToString();
  }
  const std::string old_bytes = ReadAll(path_);
  std::ostringstream out, error;
  ASSERT_EQ(recfile::Run({"upgrade", path_}, out, error), 0) << error.str();
  // SetUp added 30 tapes and deleted 2, so the free slots are not counted as records.
  EXPECT_NE(out.str().find("28 records brought to format version 2"), std::string::npos)
      << out.str();
  EXPECT_EQ(ReadAll(path_ + ".v1"), old_bytes) << "the old file is kept as it was";
  // The key files were not touched and still agree with the data file.
  EXPECT_EQ(VerifyComplaint(path_), "");
  RecordFile file(path_, TapesDecl());
  ASSERT_TRUE(file.Open(Access::kShared).ok());
  EXPECT_EQ(TapesIn(file), before_);
  ASSERT_TRUE(file.Get(10).ok());
  // The old format held no generation, so the upgraded record is expected to start at 1, still at
  // position 10.
  EXPECT_EQ(file.CurrentIdentity(), (store::RecordIdentity{10, 1}));
  // The freed slots are reused, and the record added there is another record.
  SetTape(file, 90000, "NEW", "new tape", "CAT");
  ASSERT_TRUE(file.Add().ok());
  EXPECT_TRUE(file.CurrentIdentity().position == 9 || file.CurrentIdentity().position == 4);
  // Generation 2 tells the new tape from the deleted one that had the same position.
  EXPECT_EQ(file.CurrentIdentity().generation, 2u);
  ASSERT_TRUE(file.Close().ok());
  // Once is enough: a second run says so and changes nothing.
  const std::string upgraded = ReadAll(path_);
  std::ostringstream again_out, again_err;
  EXPECT_EQ(recfile::Run({"upgrade", path_}, again_out, again_err), 0);
  EXPECT_NE(again_out.str().find("already of format version 2"), std::string::npos);
  EXPECT_EQ(ReadAll(path_), upgraded);
}

TEST_F(UpgradeTest, WhatCannotBeUpgradedSafelyIsLeftAsItWas) {
  const std::string old_bytes = ReadAll(path_);
  struct Case {
    const char* what;
    // Undo must put back what prepare changed, because the cases share one file and run in order.
    std::function<void()> prepare, undo;
    int code;
  };
  int held = -1;
  const Case cases[] = {
      {"another station has it open",
       [&] {
         held = ::open(path_.c_str(), O_RDWR);
         struct flock lock {};
         lock.l_type = F_RDLCK;
         lock.l_start = static_cast<off_t>(store::kOpenLock);
         lock.l_len = 1;
         // An open file description lock belongs to this descriptor, not to the process. An
         // ordinary fcntl lock would not conflict with the upgrade running in this same process,
         // and would be lost when ReadAll closes the file.
         ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
       },
       [&] { ::close(held); }, err::kSharingViolation},
      {"a kept copy is in the way", [&] { WriteAll(path_ + ".v1", "mine"); },
       [&] { fs::remove(path_ + ".v1"); }, err::kAccessDenied},
      {"its last change was left unfinished",
       [&] {
         std::string bytes = old_bytes;
         bytes[32] = 1;
         WriteAll(path_, bytes);
       },
       [&] { WriteAll(path_, old_bytes); }, err::kInvalidDataFile},
      {"a slot is damaged",
       [&] {
         std::string bytes = old_bytes;
         // The first byte of the fourth slot, counted in first-format slots of 97 bytes: 512 + 3 *
         // 97 = 803. It is one of the slots SetUp freed.
         bytes[512 + 3 * (TapesDecl().record_length + 1)] = '?';
         WriteAll(path_, bytes);
       },
       [&] { WriteAll(path_, old_bytes); }, err::kInvalidDataFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // Read after prepare, so the comparison is with the file as the case left it, damage included.
    const std::string bytes = ReadAll(path_);
    store::Result<store::UpgradeReport> upgraded = store::UpgradeDataFile(path_);
    EXPECT_EQ(upgraded.status.code(), c.code) << upgraded.status.ToString();
    EXPECT_EQ(ReadAll(path_), bytes);
    // A refused upgrade must not leave a half-written temporary file in the folder either.
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      EXPECT_EQ(entry.path().string().find(".new."), std::string::npos) << entry.path();
    }
    c.undo();
  }
  // Checked after the loop because one case puts its own .v1 there and removes it in undo.
  EXPECT_FALSE(fs::exists(path_ + ".v1"));
}

}  // namespace
