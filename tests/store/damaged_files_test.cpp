// Files that are truncated, foreign, random or damaged give 36, 27 or 46 (never a crash or a
// hang), and after a rebuild every record is back and the keys agree with the data.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>

#include "platform/store/error_code.h"
#include "platform/store/key_page.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

void WriteBytes(const std::string& path, const std::string& bytes, bool truncate = true) {
  std::ofstream out(path, std::ios::binary | (truncate ? std::ios::trunc : std::ios::in));
  out << bytes;
}

void Patch(const std::string& path, off_t offset, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

off_t SizeOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<off_t>(in.tellg());
}

class DamagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordFile file(path_, TapesDecl());
    CreateAndOpen(file);
    for (int i = 0; i < 300; ++i) {
      SetTape(file, 80000 + i % 37, std::to_string(i), "tape " + std::to_string(i));
      ASSERT_TRUE(file.Add().ok());
    }
  }
  // Opens shared; on 46 rebuilds with an exclusive open as the file-opening procedure does.
  int OpenRebuildingWhenNeeded(RecordFile& file) {
    int code = file.Open(Access::kShared).code();
    if (code != err::kKeyFileMustBeRebuilt) return code;
    EXPECT_EQ(file.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
    EXPECT_EQ(file.Build().code(), 0);
    EXPECT_TRUE(file.Close().ok());
    return file.Open(Access::kShared).code();
  }
  void ExpectAllRecords(RecordFile& file) {
    EXPECT_EQ(file.RecordCount().value, 300);
    for (size_t key : {0u, 1u}) {
      ASSERT_TRUE(file.SetKeyStart(key).ok());
      int n = 0;
      while (file.Next().ok()) ++n;
      EXPECT_EQ(n, 300) << key;
    }
  }

  ScratchFolder folder_;
  std::string path_ = folder_.File("TAPES.DAT");
};

TEST_F(DamagedFilesTest, DataFilesThatCannotBeReadGive36) {
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string cases[] = {"", "RECDATA", "hello, this is a text file\n", noise};
  for (const std::string& content : cases) {
    WriteBytes(path_, content);
    RecordFile file(path_, TapesDecl());
    EXPECT_EQ(file.Open(Access::kShared).code(), err::kInvalidDataFile) << content.size();
    EXPECT_FALSE(file.IsOpen());
  }
}

// A header whose record length is not the one its declaration gives would make every read copy
// the wrong number of bytes into the record buffer.
TEST_F(DamagedFilesTest, HeaderAndDeclarationOfDifferentRecordLengthsGive36) {
  Patch(path_, 16, std::string("\x14\0\0\0\x15\0\0\0", 8));  // record 20, slot 21
  RecordFile file(path_, TapesDecl());
  EXPECT_EQ(file.Open(Access::kShared).code(), err::kInvalidDataFile);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Open(Access::kExclusive).code(), err::kInvalidDataFile);
  EXPECT_EQ(store::InspectFile(path_).status.code(), err::kInvalidDataFile);
}

TEST_F(DamagedFilesTest, TruncatedDataFileGives36) {
  ::truncate(path_.c_str(), SizeOf(path_) - 200);
  RecordFile file(path_, TapesDecl());
  EXPECT_EQ(file.Open(Access::kShared).code(), err::kInvalidDataFile);
}

TEST_F(DamagedFilesTest, DamagedOrMissingKeyFilesGive46AndRebuildRestoresEverything) {
  RecordFile probe(path_, TapesDecl());
  const std::string key0 = probe.KeyFilePath(0), key1 = probe.KeyFilePath(1);
  std::mt19937 random(11);
  std::string noise(4096 * 3, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::function<void()> damage;
    // A change left unfinished by a dead station is finished by the next one to open the file.
    int shared_open = err::kKeyFileMustBeRebuilt;
  };
  const Case cases[] = {
      {"missing", [&] { ::unlink(key0.c_str()); }},
      {"empty", [&] { WriteBytes(key1, ""); }},
      {"random bytes", [&] { WriteBytes(key0, noise); }},
      {"dirty mark", [&] { Patch(key1, 32, std::string("\x01", 1)); }},
      {"unfinished change", [&] { Patch(path_, 32, std::string("\x01", 1)); }, 0},
      {"swapped key files", [&] { std::rename(key0.c_str(), key1.c_str()); }},
      {"truncated key", [&] { ::truncate(key0.c_str(), 4096); }},
  };
  for (const Case& c : cases) {
    c.damage();
    RecordFile file(path_, TapesDecl());
    EXPECT_EQ(file.Open(Access::kShared).code(), c.shared_open) << c.what;
    ASSERT_TRUE(file.Close().ok());
    EXPECT_EQ(OpenRebuildingWhenNeeded(file), 0) << c.what;
    ExpectAllRecords(file);
  }
}

TEST_F(DamagedFilesTest, DamagedPagesFoundWhileReadingGive46NotACrash) {
  RecordFile probe(path_, TapesDecl());
  const std::string key0 = probe.KeyFilePath(0);
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    // Scribble over some page bodies but keep the header, so the open succeeds.
    const off_t pages = SizeOf(key0) / 4096;
    for (int i = 0; i < 3; ++i) {
      std::string junk(64, '\0');
      for (char& c : junk) c = static_cast<char>(random());
      Patch(key0, 4096 * (1 + static_cast<off_t>(random() % pages)) + random() % 4000, junk);
    }
    RecordFile file(path_, TapesDecl());
    ASSERT_EQ(file.Open(Access::kShared).code(), 0);
    ASSERT_TRUE(file.SetKeyStart(0).ok());
    int code = 0;
    for (int n = 0; n < 400 && code == 0; ++n) code = file.Next().code();
    EXPECT_TRUE(code == err::kRecordNotAvailable || code == err::kKeyFileMustBeRebuilt) << code;
    ASSERT_TRUE(file.Close().ok());
    ASSERT_EQ(file.Open(Access::kExclusive).code(), 0);
    ASSERT_TRUE(file.Build().ok());
    ASSERT_TRUE(file.Close().ok());
  }
}

// Leaf links that go round in a circle (the last leaf's next is the first, the first's previous
// the last) must not turn a walk to the end into an endless one.
TEST_F(DamagedFilesTest, LeafLinksInACircleEndTheWalkWith46) {
  RecordFile probe(path_, TapesDecl());
  const std::string key0 = probe.KeyFilePath(0);
  std::string bytes;
  {
    std::ifstream in(key0, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  auto le32_text = [](uint32_t value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  };
  uint32_t first = 0, last = 0;
  for (uint32_t page = 1; page < bytes.size() / 4096; ++page) {
    const size_t at = size_t(page) * 4096;
    if (bytes[at] != 1) continue;  // leaves only
    if (le32(at + 4) == 0) first = page;
    if (le32(at + 8) == 0) last = page;
  }
  ASSERT_NE(first, 0u);
  ASSERT_NE(first, last) << "the fixture needs more than one leaf";
  // Links written as a faulty writer would write them: with checksums that match.
  auto relink = [&](uint32_t page, size_t at, uint32_t value) {
    std::string image = bytes.substr(size_t(page) * 4096, 4096);
    image.replace(at, 4, le32_text(value));
    store::key_page::Seal(reinterpret_cast<uint8_t*>(image.data()), le32(20));
    bytes.replace(size_t(page) * 4096, 4096, image);
    Patch(key0, off_t(page) * 4096, image);
  };
  relink(first, 4, last);
  relink(last, 8, first);

  RecordFile file(path_, TapesDecl());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  for (bool forward : {true, false}) {
    ASSERT_TRUE((forward ? file.SetKeyStart(0) : file.SetKeyEnd(0)).ok());
    int code = 0, read = 0;
    while (code == 0 && read <= 300) {
      code = (forward ? file.Next() : file.Previous()).code();
      read += code == 0;
    }
    EXPECT_EQ(code, err::kKeyFileMustBeRebuilt) << (forward ? "forward" : "backward");
    EXPECT_EQ(read, 300) << (forward ? "forward" : "backward");
  }
}

// A slot that is neither a record nor free is named where it is read, and every walk steps
// past it to the records after it.
TEST_F(DamagedFilesTest, DamagedSlotIsNamedAndEveryWalkGoesOnPastIt) {
  RecordFile file(path_, TapesDecl());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  ASSERT_TRUE(file.Get(120).ok());
  const std::string title = Title(file);
  const std::string header = [&] {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 24);
  }();
  const off_t slot_offset = off_t(uint8_t(header[12]) | uint8_t(header[13]) << 8) +
                            119 * off_t(uint8_t(header[20]) | uint8_t(header[21]) << 8);
  Patch(path_, slot_offset, "?");
  ASSERT_TRUE(file.Close().ok());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  EXPECT_EQ(file.Get(120).code(), err::kInvalidDataFile);
  EXPECT_EQ(file.Get(121).code(), 0);
  struct Walk {
    const char* what;
    std::function<store::Status()> start;
    bool forward;
  };
  const Walk walks[] = {
      {"record order", [&] { return file.SetRecordOrder(); }, true},
      {"record order backwards", [&] { return file.SetRecordOrder(301); }, false},
      {"date key", [&] { return file.SetKeyStart(kDateKey); }, true},
      {"category key backwards", [&] { return file.SetKeyEnd(kCategoryKey); }, false},
  };
  for (const Walk& walk : walks) {
    ASSERT_TRUE(walk.start().ok()) << walk.what;
    int read = 0, damaged = 0;
    for (;;) {
      const store::Status status = walk.forward ? file.Next() : file.Previous();
      if (status.ok()) {
        EXPECT_EQ(file.DamagedPosition(), 0);
        EXPECT_NE(Title(file), title);
        ++read;
        continue;
      }
      if (status.code() != err::kInvalidDataFile) {
        EXPECT_EQ(status.code(), err::kRecordNotAvailable) << walk.what;
        EXPECT_EQ(file.DamagedPosition(), 0);
        break;
      }
      EXPECT_EQ(file.DamagedPosition(), 120) << walk.what;
      EXPECT_NE(status.detail().find("slot 120 at byte " + std::to_string(slot_offset)),
                std::string::npos)
          << status.detail();
      ASSERT_LE(++damaged, 1) << walk.what << ": the walk came back to the damaged slot";
    }
    EXPECT_EQ(read, 299) << walk.what;
    EXPECT_EQ(damaged, 1) << walk.what;
  }
  // A rebuild cannot leave the slot out on its own: it refuses, naming it.
  ASSERT_TRUE(file.Close().ok());
  ASSERT_EQ(file.Open(Access::kExclusive).code(), 0);
  store::Status rebuilt = file.Build();
  EXPECT_EQ(rebuilt.code(), err::kInvalidDataFile);
  EXPECT_NE(rebuilt.detail().find("slot 120"), std::string::npos);
}

// A free chain whose links run into a record, loop or leave the file: adds never write over a
// record. A station that may lays the chain anew, as a rebuild does, and goes on; inside a
// change batch the adds go at the end. Either way the next start needs no rebuild.
TEST_F(DamagedFilesTest, DamagedFreeChainNeverSendsAnAddOntoARecord) {
  const std::string header = [&] {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 24);
  }();
  const off_t header_length = off_t(uint8_t(header[12]) | uint8_t(header[13]) << 8);
  const off_t slot_length = off_t(uint8_t(header[20]) | uint8_t(header[21]) << 8);
  auto link_at = [&](int position) { return header_length + (position - 1) * slot_length + 5; };
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  // After the deletes below the chain is 30 -> 20 -> 10 -> end.
  const Case cases[] = {
      {"a free slot links to a record", [&] { Patch(path_, link_at(30), le32(5)); }},
      {"the chain loops", [&] { Patch(path_, link_at(10), le32(30)); }},
      {"a free slot links to itself", [&] { Patch(path_, link_at(20), le32(20)); }},
      {"a link beyond the file", [&] { Patch(path_, link_at(20), le32(9999)); }},
      {"the header names a record", [&] { Patch(path_, 44, le32(7)); }},
  };
  std::map<int, std::string> kept;
  {
    RecordFile file(path_, TapesDecl());
    ASSERT_EQ(file.Open(Access::kShared).code(), 0);
    for (int position : {10, 20, 30}) {
      ASSERT_TRUE(file.Get(position).ok());
      ASSERT_TRUE(file.Delete().ok());
    }
    for (int position = 1; position <= 300; ++position) {
      if (file.Get(position).ok()) kept[position] = Title(file);
    }
  }
  ScratchFolder pristine;
  const auto copy_all = [](const std::string& from, const std::string& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  };
  copy_all(folder_.path(), pristine.path());
  for (bool batched : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", in a change batch" : ""));
      copy_all(pristine.path(), folder_.path());
      c.damage();
      RecordFile file(path_, TapesDecl());
      ASSERT_EQ(file.Open(Access::kShared).code(), 0);
      {
        std::optional<RecordFile::ChangeBatch> batch;
        if (batched) batch.emplace(file);
        for (int i = 0; i < 5; ++i) {
          SetTape(file, 90000 + i, "", "new " + std::to_string(i));
          ASSERT_EQ(file.Add().code(), 0) << i;
        }
        if (batch) ASSERT_TRUE(batch->End().ok());
      }
      for (const auto& [position, title] : kept) {
        ASSERT_TRUE(file.Get(position).ok()) << position;
        EXPECT_EQ(Title(file), title) << "record " << position << " was written over";
      }
      EXPECT_EQ(file.RecordCount().value, 302);
      ASSERT_TRUE(file.Close().ok());
      // The next start opens without a rebuild, and its adds go on where the chain is whole.
      ASSERT_EQ(file.Open(Access::kShared).code(), 0);
      SetTape(file, 91000, "", "after");
      ASSERT_EQ(file.Add().code(), 0);
      if (!batched) EXPECT_TRUE(file.CheckFreeChain().ok()) << file.CheckFreeChain().detail();
      for (const auto& [position, title] : kept) {
        ASSERT_TRUE(file.Get(position).ok()) << position;
        EXPECT_EQ(Title(file), title) << "record " << position << " was written over";
      }
      ASSERT_TRUE(file.Close().ok());
    }
  }
}

TEST_F(DamagedFilesTest, ExclusiveOpenIsNeededToRebuild) {
  ::unlink(RecordFile(path_, TapesDecl()).KeyFilePath(1).c_str());
  RecordFile station_a(path_, TapesDecl());
  RecordFile station_b(path_, TapesDecl());
  EXPECT_EQ(station_a.Open(Access::kShared).code(), err::kKeyFileMustBeRebuilt);
  EXPECT_FALSE(station_a.IsOpen());
  // A shared open that failed holds nothing; an exclusive open keeps everyone else out.
  ASSERT_EQ(station_b.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
  const store::Status refused = station_a.Open(Access::kExclusive);
  EXPECT_EQ(refused.code(), err::kSharingViolation);
  EXPECT_EQ(refused.text(), "SHARING VIOLATION");
  ASSERT_TRUE(station_b.Build().ok());
  ExpectAllRecords(station_b);
}

}  // namespace
