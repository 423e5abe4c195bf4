// Keys that ignore case hold names in the order people read them (accents with their base letter,
// Ñ after N), and key files of the order before it are rebuilt, never read in the old order.
#include <memory>
#include <vector>

#include "platform/store/error_code.h"
#include "platform/text/code_page_437.h"
#include "tests/store/store_fixture.h"
#include "tests/support/old_key_file.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;
using test_support::KeyFileVersion;
namespace err = platform::error;

std::string Cp437(const std::string& utf8) { return text::Utf8ToCp437(utf8).cp437; }

std::string Trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

store::FileDecl NamesDecl(uint32_t width = 20, bool unique = false) {
  store::FileDecl decl;
  decl.prefix = "NAM";
  decl.record_length = width;
  decl.fields = {store::StringField("NAME", 0, width)};
  decl.keys = {{"NAMEK1", {"NAME"}, !unique, true}};
  return decl;
}

void AddNames(RecordFile& file, const std::vector<std::string>& utf8_names) {
  for (const std::string& name : utf8_names) {
    file.ClearRecord();
    file.FieldAt(0).SetString(Cp437(name));
    ASSERT_EQ(file.Add().code(), 0) << name;
  }
}

// The names in key order, as UTF-8.
std::vector<std::string> NamesInKeyOrder(RecordFile& file) {
  std::vector<std::string> names;
  EXPECT_TRUE(file.SetKeyStart(0).ok());
  while (file.Next().ok()) names.push_back(text::Cp437ToUtf8(Trimmed(file.FieldAt(0).GetString())));
  return names;
}

const std::vector<std::string> kReadingOrder = {"Advent", "Easter", "Eglise", "Église",
                                                "Lent",   "Núñez",  "Nyssa",  "Ñandú",
                                                "Ölberg", "Youth",  "Zürich"};

class KeyOrderTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  std::string path_ = folder_.File("NAME.DAT");
};

TEST_F(KeyOrderTest, NamesWalkInReadingOrderAndTheLocatorFindsThemThere) {
  RecordFile file(path_, NamesDecl());
  CreateAndOpen(file);
  AddNames(file, {"Zürich", "Ñandú", "youth", "Église", "Lent", "Nyssa", "Advent", "Ölberg",
                  "Eglise", "Núñez", "easter"});
  std::vector<std::string> expected = kReadingOrder;
  expected[1] = "easter";
  expected[9] = "youth";
  EXPECT_EQ(NamesInKeyOrder(file), expected);
  // A typed beginning finds the first name that reads from it, accented or not: letters typed
  // with or without their accents find the same place.
  struct Seek {
    const char* typed;
    const char* found;
  };
  const Seek seeks[] = {{"eg", "Eglise"}, {"ÉG", "Eglise"}, {"égl", "Eglise"}, {"Eglis ", "Eglise"},
                        {"n", "Núñez"},   {"ñ", "Ñandú"},   {"o", "Ölberg"},   {"Z", "Zürich"}};
  for (const Seek& seek : seeks) {
    file.ClearRecord();
    file.FieldAt(0).SetString(Cp437(seek.typed));
    ASSERT_TRUE(file.SetKeyToValue(0).ok());
    ASSERT_TRUE(file.Next().ok()) << seek.typed;
    EXPECT_EQ(text::Cp437ToUtf8(Trimmed(file.FieldAt(0).GetString())), seek.found) << seek.typed;
  }
}

// Accents keep names apart in a unique key; letter case does not.
TEST_F(KeyOrderTest, AUniqueKeyTakesNamesThatDifferInAccentsAndRefusesOnesThatDifferInCase) {
  RecordFile file(path_, NamesDecl(20, true));
  CreateAndOpen(file);
  AddNames(file, {"Église", "Eglise", "Nunez", "Núñez"});
  for (const char* repeat : {"église", "EGLISE", "NúÑEZ"}) {
    file.ClearRecord();
    file.FieldAt(0).SetString(Cp437(repeat));
    EXPECT_EQ(file.Add().code(), err::kCreatesDuplicateKey) << repeat;
  }
  EXPECT_EQ(NamesInKeyOrder(file),
            (std::vector<std::string>{"Eglise", "Église", "Nunez", "Núñez"}));
}

// The longest key a declaration may have holds its text twice over; its tree still works.
TEST_F(KeyOrderTest, TheLongestKeyKeepsItsOrderAcrossManyPages) {
  RecordFile file(path_, NamesDecl(store::kMaxKeyLength));
  CreateAndOpen(file);
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    std::string name(store::kMaxKeyLength - 4, i % 2 ? 'e' : 'E');
    name += std::to_string(1000 + (i * 7919) % 400);
    if (i % 3 == 0) name[10] = Cp437("é")[0];  // ties broken after every letter's weight
    names.push_back(text::Cp437ToUtf8(name));
  }
  AddNames(file, names);
  const std::vector<std::string> walked = NamesInKeyOrder(file);
  ASSERT_EQ(walked.size(), names.size());
  for (size_t i = 1; i < walked.size(); ++i) {
    EXPECT_LT(walked[i - 1].substr(walked[i - 1].size() - 4),
              walked[i].substr(walked[i].size() - 4))
        << i;
  }
  EXPECT_EQ(file.CheckKeyFile(0).code(), 0);
}

TEST_F(KeyOrderTest, AKeyFileOfTheOldOrderIsRebuiltByTheFirstStationThatHasTheFileAlone) {
  const std::string key_path = RecordFile(path_, NamesDecl()).KeyFilePath(0);
  {
    RecordFile file(path_, NamesDecl());
    CreateAndOpen(file);
    AddNames(file, {"Youth", "Église", "Ñandú", "Nyssa", "Zürich", "Eglise", "Advent", "Lent",
                    "Ölberg", "Núñez", "Easter"});
  }
  // A station still at work from before keeps everyone else to 46 until it is gone.
  auto earlier = std::make_unique<RecordFile>(path_, NamesDecl());
  ASSERT_TRUE(earlier->Open(Access::kShared).ok());
  ASSERT_EQ(KeyFileVersion(key_path), 3u);
  test_support::WriteKeyFileVersion(key_path, 2);
  RecordFile station(path_, NamesDecl());
  const store::Status open = station.Open(Access::kShared);
  EXPECT_EQ(open.code(), err::kKeyFileMustBeRebuilt);
  EXPECT_EQ(open.text(), "KEY FILE MUST BE REBUILT");
  EXPECT_NE(store::InspectFile(path_).value.keys.at(0).detail().find("key file of version 2"),
            std::string::npos);
  EXPECT_FALSE(station.IsOpen());
  EXPECT_EQ(station.Open(Access::kExclusive).code(), err::kSharingViolation);
  EXPECT_EQ(KeyFileVersion(key_path), 2u);
  ASSERT_TRUE(earlier->Close().ok());
  earlier.reset();

  // Alone, the station's exclusive open gives 46 and keeps the file for the rebuild.
  ASSERT_EQ(station.Open(Access::kExclusive).code(), err::kKeyFileMustBeRebuilt);
  ASSERT_EQ(station.Build().code(), 0);
  ASSERT_TRUE(station.Close().ok());
  EXPECT_EQ(KeyFileVersion(key_path), 3u);
  ASSERT_EQ(station.Open(Access::kShared).code(), 0);
  EXPECT_EQ(NamesInKeyOrder(station), kReadingOrder);
  EXPECT_TRUE(station.CheckKeyFile(0).ok());
}

}  // namespace
