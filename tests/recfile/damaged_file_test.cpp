// The tool on damaged files: verify finds damage inside key pages (whether or not the page's
// checksum still matches), export names the slots it could not read, salvage saves every
// intact record into a new file and says what was lost and where.
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/store/crc32.h"
#include "platform/store/data_file.h"
#include "platform/store/key_page.h"
#include "platform/store/record_file.h"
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

// Export in record order with each damaged slot left out: the rows that could be read.
std::string ExportWithout(const std::string& all_rows, const std::set<int>& left_out) {
  std::istringstream in(all_rows);
  std::string line, kept;
  for (int n = 0; std::getline(in, line); ++n) {
    if (!left_out.count(n)) kept += line + "\n";
  }
  return kept;
}

class SalvageTest : public TapeFileTest {
 protected:
  void SetUp() override {
    TapeFileTest::SetUp();
    ImportTapes(600);
    intact_export_ = Recfile({"export", data_}).out;
  }
  std::string Salvaged() const { return File("TAPES-SALVAGED.DAT"); }
  // The salvaged file passes verify and holds these tapes (by number) in record order.
  void ExpectSalvagedHolds(const std::set<int>& lost) {
    Outcome verify = Recfile({"verify", Salvaged()});
    EXPECT_EQ(verify.status, 0) << verify.err;
    Outcome exported = Recfile({"export", Salvaged()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, ExportWithout(intact_export_, lost));
  }
  // A journal entry for slot `position` of TAPES.DAT with a right CRC, as a writer that died
  // in the middle of that slot leaves it; the data file is marked as in a change.
  void PlantJournal(uint32_t position, const std::string& image) {
    const std::string header = ReadAll(data_).substr(0, 64);
    std::string counter = header.substr(24, 8);
    counter[0] = char(counter[0] | 1);  // odd: a change under way
    Patch(data_, 24, counter);
    Patch(data_, 32, std::string("\x01", 1));
    std::string entry = "RECJRNL1" + header.substr(48, 8) + counter + Le32Text(position) +
                        Le32Text(uint32_t(image.size()));
    const uint32_t crc = store::Crc32(std::string_view(entry).substr(8, 24)) ^ store::Crc32(image);
    entry += Le32Text(crc) + image;
    Write("TAPES.JNL", entry);
  }
  std::string Slot(uint32_t p) { return ReadAll(data_).substr(SlotOffset(p), SlotLength()); }

  std::string intact_export_;
};

TEST_F(SalvageTest, DamagedSlotsAreNamedByExportAndLeftOutBySalvage) {
  const uint32_t damaged[] = {17, 230, 401};
  for (uint32_t p : damaged) Patch(data_, SlotOffset(p), std::string("\0", 1));
  Outcome exported = Recfile({"export", data_});
  EXPECT_EQ(exported.status, 1);
  for (uint32_t p : damaged) {
    const std::string where =
        "slot " + std::to_string(p) + " at byte " + std::to_string(SlotOffset(p));
    EXPECT_NE(exported.err.find(where), std::string::npos) << where << "\n" << exported.err;
  }
  EXPECT_EQ(exported.out, ExportWithout(intact_export_, {17, 230, 401}));
  Outcome by_key = Recfile({"export", data_, "--key", "DATEK1"});
  EXPECT_EQ(by_key.status, 1);
  EXPECT_NE(by_key.err.find("slot 230"), std::string::npos) << by_key.err;
  EXPECT_EQ(Recfile({"verify", data_}).status, 1);
  Outcome rebuild = Recfile({"rebuild", data_});
  EXPECT_EQ(rebuild.status, 1);
  EXPECT_NE(rebuild.err.find("recfile salvage"), std::string::npos) << rebuild.err;

  const std::string before = ReadAll(data_);
  Outcome salvage = Recfile({"salvage", data_});
  EXPECT_EQ(salvage.status, 1) << salvage.err;
  for (uint32_t p : damaged) {
    const std::string where = "lost slot " + std::to_string(p) + " at byte " +
                              std::to_string(SlotOffset(p)) + ": damaged";
    EXPECT_NE(salvage.out.find(where), std::string::npos) << where << "\n" << salvage.out;
  }
  EXPECT_NE(salvage.out.find("597 records saved"), std::string::npos) << salvage.out;
  EXPECT_EQ(ReadAll(data_), before) << "the damaged file is only read";
  ExpectSalvagedHolds({17, 230, 401});
  // Record positions stay, so a position kept elsewhere still finds its record.
  Outcome info = Recfile({"info", Salvaged()});
  EXPECT_NE(info.out.find("records 597"), std::string::npos) << info.out;
  Outcome again = Recfile({"salvage", data_});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
}

TEST_F(SalvageTest, FileCutShortKeepsItsWholeSlots) {
  ASSERT_EQ(::truncate(data_.c_str(), SlotOffset(580) + 40), 0);
  EXPECT_EQ(Recfile({"export", data_}).status, 2);
  Outcome info = Recfile({"info", data_});
  EXPECT_EQ(info.status, 2);
  EXPECT_NE(info.err.find("recfile salvage"), std::string::npos) << info.err;
  Outcome salvage = Recfile({"salvage", data_, File("SAVED.DAT")});
  EXPECT_EQ(salvage.status, 1) << salvage.err;
  EXPECT_NE(salvage.out.find("lost slot 580 at byte " + std::to_string(SlotOffset(580)) +
                             ": cut short (40 of " + std::to_string(SlotLength()) + " bytes)"),
            std::string::npos)
      << salvage.out;
  EXPECT_NE(salvage.out.find("lost slots 581-600 at byte " + std::to_string(SlotOffset(581))),
            std::string::npos)
      << salvage.out;
  EXPECT_NE(
      salvage.out.find("579 records saved into " + File("SAVED.DAT") + " (its header counted 600)"),
      std::string::npos)
      << salvage.out;
  EXPECT_EQ(Recfile({"verify", File("SAVED.DAT")}).status, 0);
  std::set<int> lost;
  for (int row = 580; row <= 600; ++row) lost.insert(row);
  EXPECT_EQ(Recfile({"export", File("SAVED.DAT")}).out, ExportWithout(intact_export_, lost));
}

TEST_F(SalvageTest, DamagedHeaderWhoseDeclarationIsStillKnown) {
  Patch(data_, 0, std::string(64, '\0'));
  EXPECT_EQ(Recfile({"export", data_}).status, 2);
  Outcome salvage = Recfile({"salvage", data_});
  EXPECT_EQ(salvage.status, 0) << salvage.out << salvage.err;
  EXPECT_NE(salvage.out.find("the header is damaged"), std::string::npos) << salvage.out;
  EXPECT_NE(salvage.out.find("600 records saved into " + Salvaged() + "; 0 slots lost"),
            std::string::npos)
      << salvage.out;
  ExpectSalvagedHolds({});

  // With the declaration's text gone too, it must be given.
  std::filesystem::remove(Salvaged());
  Patch(data_, 64, std::string(200, '\0'));
  Outcome unknown = Recfile({"salvage", data_});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--decl"), std::string::npos) << unknown.err;
  Outcome given = Recfile({"salvage", data_, "--decl", File("tapes.decl")});
  EXPECT_EQ(given.status, 0) << given.out << given.err;
  ExpectSalvagedHolds({});
}

// A journal entry whose CRC is right is used only when what it names is a slot of the file.
TEST_F(SalvageTest, JournalEntryIsCheckedBeforeItIsUsed) {
  std::string bad_image = Slot(5);
  bad_image[0] = 'X';
  PlantJournal(5, bad_image);
  Outcome salvage = Recfile({"salvage", data_});
  EXPECT_EQ(salvage.status, 0) << salvage.out << salvage.err;
  EXPECT_NE(salvage.out.find("a journal entry was not used: its image of slot 5 is not a slot"),
            std::string::npos)
      << salvage.out;
  ExpectSalvagedHolds({});
  // The rebuild does not write it over the slot either.
  Outcome rebuild = Recfile({"rebuild", data_});
  EXPECT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_EQ(Recfile({"export", data_}).out, intact_export_);

  // A sound entry is the newest image of its slot, and both take it.
  std::string image = Slot(7);
  image.replace(store::kSlotRecordOffset + 37, 6, "JOURNL");  // the title, "tape 7"
  PlantJournal(7, image);
  std::filesystem::remove(Salvaged());
  salvage = Recfile({"salvage", data_});
  EXPECT_EQ(salvage.status, 0) << salvage.out << salvage.err;
  EXPECT_NE(salvage.out.find("slot 7 at byte " + std::to_string(SlotOffset(7)) +
                             " was taken from the journal"),
            std::string::npos)
      << salvage.out;
  EXPECT_NE(Recfile({"export", Salvaged()}).out.find(",JOURNL,"), std::string::npos);
  EXPECT_EQ(Recfile({"rebuild", data_}).status, 0);
  EXPECT_NE(Recfile({"export", data_}).out.find(",JOURNL,"), std::string::npos);
}

// Free slots whose links run into a record, loop or leave the file: verify names the fault and
// a rebuild mends it.
class FreeChainTest : public TapeFileTest {
 protected:
  void SetUp() override {
    TapeFileTest::SetUp();
    ImportTapes(300);
    store::Result<store::FileReport> report = store::InspectFile(data_);
    ASSERT_TRUE(report.ok());
    store::RecordFile file(data_, report.value.decl);
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    for (int position : {10, 20, 30}) {  // the chain: 30 -> 20 -> 10 -> end
      ASSERT_TRUE(file.Get(position).ok());
      ASSERT_TRUE(file.Delete().ok());
    }
    ASSERT_TRUE(file.Close().ok());
    ASSERT_EQ(Recfile({"verify", data_}).status, 0);
    for (const char* name : {"TAPES.DAT", "TAPES.DATEK1.KEY", "TAPES.CATEGORYK1.KEY"}) {
      pristine_[name] = ReadAll(File(name));
    }
  }
  // The files as SetUp left them, before any damage or rebuild.
  void Restore() {
    for (const auto& [name, bytes] : pristine_) Write(name, bytes);
  }
  void PatchLink(uint32_t slot, uint32_t to) { Patch(data_, SlotOffset(slot) + 5, Le32Text(to)); }
  std::map<std::string, std::string> pristine_;
};

TEST_F(FreeChainTest, VerifyWalksTheFreeChainAndRebuildMendsIt) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* said;
  };
  const Case cases[] = {
      {"a link to a record", [&] { PatchLink(30, 5); },
       "slot 30 links to slot 5, which is not free"},
      {"a loop", [&] { PatchLink(10, 30); }, "slot 10 links back to slot 30: the chain loops"},
      {"a link to itself", [&] { PatchLink(20, 20); }, "slot 20 links back to slot 20"},
      {"a link beyond the file", [&] { PatchLink(20, 9999); },
       "slot 20 links to slot 9999, beyond"},
      {"the header names a record", [&] { Patch(data_, 44, Le32Text(7)); },
       "the header links to slot 7, which is not free"},
      {"a free slot left off the chain", [&] { PatchLink(20, 0); },
       "2 free slots on the chain, the header's counts give 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    c.damage();
    Outcome verify = Recfile({"verify", data_});
    EXPECT_EQ(verify.status, 1) << verify.out;
    EXPECT_NE(verify.err.find(std::string("free chain: ") + c.said), std::string::npos)
        << verify.err;
    EXPECT_NE(verify.err.find("'recfile rebuild " + data_ + "'"), std::string::npos) << verify.err;
    ASSERT_EQ(Recfile({"rebuild", data_}).status, 0);
    Outcome again = Recfile({"verify", data_});
    EXPECT_EQ(again.status, 0) << again.err;
  }
}

// A record whose slot damage marked free is not reached by any walk: export says that the rows
// fall short of the file's records instead of ending as if the export were whole.
TEST_F(FreeChainTest, ExportThatMissesARecordSaysSo) {
  Patch(data_, SlotOffset(150), "F");
  Outcome exported = Recfile({"export", data_});
  EXPECT_EQ(exported.status, 1) << exported.err;
  EXPECT_NE(exported.err.find("296 records exported, the file says 297"), std::string::npos)
      << exported.err;
  EXPECT_EQ(exported.out.find(",tape 150,"), std::string::npos);
  EXPECT_NE(exported.out.find(",tape 151,"), std::string::npos);
  // In a key's order the entry of the lost record stops the walk, and export says so.
  Outcome in_key_order = Recfile({"export", data_, "--key", "DATEK1"});
  EXPECT_EQ(in_key_order.status, 1);
  EXPECT_NE(in_key_order.err.find("free slot"), std::string::npos) << in_key_order.err;
  EXPECT_EQ(Recfile({"verify", data_}).status, 1);
}

}  // namespace
