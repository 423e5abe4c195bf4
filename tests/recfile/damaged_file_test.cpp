// The tool on damaged files: verify finds damage inside key pages (whether or not the page's
// checksum still matches), export names the slots it could not read, salvage saves every
// intact record into a new file and says what was lost and where.
#include <functional>

#include "platform/store/key_page.h"
#include "tests/recfile/tool_fixture.h"

namespace {

using namespace recfile_test;

class DamagedFileTest : public TapeFileTest {
 protected:
  void SetUp() override {
    TapeFileTest::SetUp();
    ImportTapes(600);
    ASSERT_EQ(Recfile({"rebuild", data_}).status, 0);  // the pages as a rebuild lays them out
    key_ = File("TAPES.DATEK1.KEY");
    const std::string bytes = ReadAll(key_);
    root_ = Le32(bytes, 36);
    ASSERT_EQ(Le32(bytes, 48), 2u) << "the fixture needs a root above its leaves";
    entry_length_ = Le32(bytes, 20);
  }
  // Changes page `page` of the DATEK1 key file and seals it again, as a faulty writer would.
  void RewritePage(uint32_t page, const std::function<void(uint8_t*)>& change) {
    std::string image = ReadAll(key_).substr(size_t(page) * 4096, 4096);
    auto* bytes = reinterpret_cast<uint8_t*>(image.data());
    change(bytes);
    store::key_page::Seal(bytes, entry_length_);
    Patch(key_, off_t(page) * 4096, image);
  }

  std::string key_;
  uint32_t root_ = 0;
  uint32_t entry_length_ = 0;
};

TEST_F(DamagedFileTest, VerifyFindsDamageInsideKeyPagesAndRebuildMendsIt) {
  const off_t root = off_t(root_) * 4096;
  const uint32_t stride = entry_length_ + 8;
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"root subtree count set to 1", [&] { Patch(key_, root + 16 + 4, Le32Text(1)); }},
      {"zeroed root page", [&] { Patch(key_, root, std::string(4096, '\0')); }},
      {"zeroed leaf page",
       [&] { Patch(key_, off_t(Le32(ReadAll(key_), root + 16)) * 4096, std::string(4096, '\0')); }},
      {"root child count set to 1", [&] { Patch(key_, root + 2, std::string("\x01\x00", 2)); }},
      // The same faults with checksums that match: only the counts and separators show them.
      {"sealed wrong subtree count",
       [&] { RewritePage(root_, [](uint8_t* p) { p[16 + 4] = 1, p[16 + 5] = 0; }); }},
      {"sealed separator above its child's entries",
       [&] { RewritePage(root_, [&](uint8_t* p) { std::fill_n(p + 16 + stride + 8, 4, 0xFF); }); }},
  };
  for (const Case& c : cases) {
    c.damage();
    Outcome verify = Recfile({"verify", data_});
    EXPECT_EQ(verify.status, 1) << c.what << "\n" << verify.out;
    EXPECT_NE(verify.err.find("TAPES.DATEK1.KEY"), std::string::npos) << c.what << verify.err;
    Outcome rebuild = Recfile({"rebuild", data_});
    ASSERT_EQ(rebuild.status, 0) << c.what << rebuild.err;
    Outcome again = Recfile({"verify", data_});
    ASSERT_EQ(again.status, 0) << c.what << again.err;
    EXPECT_NE(again.out.find("600 records"), std::string::npos) << again.out;
  }
}

}  // namespace
