// Damage inside a key page whose header still looks right: a wrong subtree count, a zeroed page,
// a wrong child count, a cut leaf link. Every read either returns the right record or says the
// key file must be rebuilt (46); none may end the table early or give a wrong record, and the
// structure check names the damage.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

constexpr int kTapes = 600;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Le32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

std::string Le32Text(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

void Patch(const std::string& path, off_t offset, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class KeyPageDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    RecordFile::ChangeBatch batch(file);
    for (int i = 0; i < kTapes; ++i) {
      SetTape(file, 80000 + i, "10:00", "tape " + std::to_string(i));
      ASSERT_TRUE(file.Add().ok());
    }
    ASSERT_TRUE(batch.End().ok());
    // Laid out as a rebuild lays it out, so that each case below starts from the same pages.
    ASSERT_TRUE(file.Close().ok());
    ASSERT_EQ(file.Open(Access::kExclusive).code(), 0);
    ASSERT_TRUE(file.Build().ok());
    key_ = file.KeyFilePath(kDateKey);
    const std::string bytes = ReadAll(key_);
    root_ = Le32(bytes, 36);
    ASSERT_EQ(Le32(bytes, 48), 2u) << "the fixture needs a root above its leaves";
    first_leaf_ = Le32(bytes, off_t(root_) * 4096 + 16);
  }

  // Reads the whole key forwards, backwards and by ordinal: the number of records that came
  // back right, and whether 46 was given. A read that ends early or returns a wrong record
  // fails the test.
  void ExpectDamageFoundOrHarmless(const char* what, bool& found_damage) {
    RecordFile file(path_, TapesDecl());
    ASSERT_EQ(file.Open(Access::kShared).code(), 0) << what;
    found_damage = false;
    for (bool forward : {true, false}) {
      ASSERT_TRUE((forward ? file.SetKeyStart(kDateKey) : file.SetKeyEnd(kDateKey)).ok());
      int read = 0, code = 0;
      while ((code = (forward ? file.Next() : file.Previous()).code()) == 0) {
        const int expected = forward ? read : kTapes - 1 - read;
        ASSERT_EQ(file.FieldAt(kDate).GetLong(), 80000 + expected) << what;
        ++read;
      }
      if (code == err::kKeyFileMustBeRebuilt) {
        found_damage = true;
      } else {
        EXPECT_EQ(code, err::kRecordNotAvailable) << what;
        EXPECT_EQ(read, kTapes) << what << (forward ? ": forward" : ": backward")
                                << " walk ended early";
      }
    }
    for (int n = 1; n <= kTapes; n += 37) {
      int code = file.SetKeyToOrdinal(kDateKey, n).code();
      if (code == 0) code = file.Next().code();
      if (code == 0) {
        ASSERT_EQ(file.FieldAt(kDate).GetLong(), 80000 + n - 1) << what << " ordinal " << n;
        Result ordinal = file.OrdinalPosition(kDateKey);
        if (ordinal.status.code() == 0) {
          EXPECT_EQ(ordinal.value, n) << what;
        } else {
          EXPECT_EQ(ordinal.status.code(), err::kKeyFileMustBeRebuilt) << what;
          found_damage = true;
        }
      } else {
        EXPECT_EQ(code, err::kKeyFileMustBeRebuilt) << what << " ordinal " << n;
        found_damage = true;
      }
    }
    Status check = file.CheckKeyFile(kDateKey);
    EXPECT_EQ(check.code(), err::kKeyFileMustBeRebuilt) << what;
  }

  using Result = store::Result<int64_t>;
  using Status = store::Status;

  ScratchFolder folder_;
  std::string path_ = folder_.File("TAPES.DAT");
  std::string key_;
  uint32_t root_ = 0;
  uint32_t first_leaf_ = 0;
};

TEST_F(KeyPageDamageTest, EveryReadFindsTheDamageOrReturnsTheRightRecord) {
  const off_t root = off_t(root_) * 4096;
  const off_t leaf = off_t(first_leaf_) * 4096;
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"root subtree count set to 1", [&] { Patch(key_, root + 16 + 4, Le32Text(1)); }},
      {"zeroed root page", [&] { Patch(key_, root, std::string(4096, '\0')); }},
      {"zeroed leaf page", [&] { Patch(key_, leaf, std::string(4096, '\0')); }},
      {"root child count set to 1", [&] { Patch(key_, root + 2, std::string("\x01\x00", 2)); }},
      {"leaf entry count lowered", [&] { Patch(key_, leaf + 2, std::string("\x05\x00", 2)); }},
      {"leaf link cut", [&] { Patch(key_, leaf + 8, Le32Text(0)); }},
      {"one entry byte changed", [&] { Patch(key_, leaf + 16 + 40, std::string("\x7f", 1)); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Le32(ReadAll(key_), 36), root_) << "each case starts from the rebuilt pages";
    c.damage();
    bool found = false;
    ExpectDamageFoundOrHarmless(c.what, found);
    EXPECT_TRUE(found) << c.what << ": no read found the damage";
    // The rebuild the 46 asks for gives back every record (and the pages for the next case).
    RecordFile file(path_, TapesDecl());
    ASSERT_EQ(file.Open(Access::kExclusive).code(), 0) << c.what;
    ASSERT_TRUE(file.Build().ok()) << c.what;
    EXPECT_TRUE(file.CheckKeyFile(kDateKey).ok()) << c.what;
    ASSERT_TRUE(file.Close().ok());
  }
}

// A key file of the earlier page layout (no checksums) is not read as if it had them: it is
// rebuilt like any other key file that cannot be used.
TEST_F(KeyPageDamageTest, KeyFileOfTheEarlierLayoutIsRebuilt) {
  Patch(key_, 8, Le32Text(1));
  RecordFile file(path_, TapesDecl());
  EXPECT_EQ(file.Open(Access::kShared).code(), err::kKeyFileMustBeRebuilt);
  ASSERT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
  ASSERT_TRUE(file.Build().ok());
  ASSERT_TRUE(file.Close().ok());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  EXPECT_TRUE(file.CheckKeyFile(kDateKey).ok());
  EXPECT_EQ(file.RecordCount().value, kTapes);
}

// Pages changed one by one (adds that split, deletes that empty leaves, a batch) keep their
// checksums, counts and separators right.
TEST_F(KeyPageDamageTest, ChangedPagesPassTheStructureCheck) {
  RecordFile file(path_, TapesDecl());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  for (int i = 0; i < 400; ++i) {
    SetTape(file, 80000 + (i * 7919) % 1000, "11:00", "more", "cat " + std::to_string(i % 5));
    ASSERT_TRUE(file.Add().ok());
  }
  ASSERT_TRUE(file.SetKeyStart(kDateKey).ok());
  for (int i = 0; i < 700 && file.Next().ok(); ++i) {
    if (i % 3 != 0) continue;
    ASSERT_TRUE(file.Delete().ok());
  }
  for (size_t key : {0u, 1u}) EXPECT_EQ(file.CheckKeyFile(key).code(), 0);
  ASSERT_TRUE(file.Close().ok());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  for (size_t key : {0u, 1u}) EXPECT_EQ(file.CheckKeyFile(key).code(), 0);
}

}  // namespace
