// A table whose file cannot be read is not an empty table: a file that is not open, and keys
// found damaged in the middle of a walk, rebuilt when this station can have the file to itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/keys/keycodes.h"
#include "table_screen_fixture.h"

namespace browse_test {
namespace {

class UnreadableTableTest : public TableScreenTest {
 protected:
  UnreadableTableTest() { program.files = {{names.get(), "Names"}}; }

  // Looks at the stop window when it shows, then answers it with Enter.
  void AnswerStop() {
    Expect([this] {
      std::string text;
      for (int row = 1; row <= term::kRows; ++row) {
        std::string line = terminal.ShownRow(row);
        if (line.find('\'') != std::string::npos) text += line;
      }
      stops.push_back(text);
    });
    terminal.PushKey(key::Enter);
  }
  // Changes a record's bytes in the data file behind the store's back, so that its key entry
  // no longer matches it: a walk that reaches it finds the key file damaged.
  void DamageRecord(const std::string& name, char replacement) {
    ASSERT_TRUE(names->Close().ok());
    {
      std::fstream data(folder.File("NAMES.DAT"), std::ios::in | std::ios::out | std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
      const size_t at = bytes.find(name);
      ASSERT_NE(at, std::string::npos);
      data.seekp(static_cast<std::streamoff>(at));
      data.put(replacement);
    }
    ASSERT_TRUE(names->Open(store::Access::kShared).ok()) << "the damage is not seen at the open";
  }
  bool EmptyPromptShown() const {
    for (int row = 1; row <= term::kRows; ++row) {
      if (terminal.ShownRow(row).find("This table is empty") != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> stops;
};

TEST_F(UnreadableTableTest, AFileThatIsNotOpenShowsWhyAndTakesNoChange) {
  AddNames(3);
  ASSERT_TRUE(names->Close().ok());
  bool prompt = true;
  AnswerStop();  // told once when the table is built
  Expect([&] { prompt = EmptyPromptShown(); });
  terminal.PushKey(key::Ins);
  AnswerStop();  // and again for an add, before any form opens
  terminal.PushKey(key::Enter);
  AnswerStop();  // and for a change
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_FALSE(prompt) << "no empty-table prompt over a file that is not open";
  EXPECT_EQ(form_calls, 0);
  ASSERT_EQ(stops.size(), 3u);
  for (const std::string& stop : stops) {
    EXPECT_NE(stop.find("Names is not open"), std::string::npos) << stop;
  }
}

TEST_F(UnreadableTableTest, DamagedKeysFoundInAWalkAreRebuiltWhenTheFileIsFree) {
  AddNames(20);
  DamageRecord("NAME0003", 'X');
  std::vector<std::string> shown;
  Expect([&] { shown = ShownRows(); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());  // any stop window would wait for a key and end the script
  EXPECT_TRUE(left_normally);
  ASSERT_GE(shown.size(), 4u) << "the walk did not end at the damage";
  EXPECT_EQ(shown[3], "NAME0004");
  EXPECT_TRUE(names->IsOpen());
  EXPECT_EQ(names->RecordCount().value, 20);
}

TEST_F(UnreadableTableTest, DamagedKeysWhileAnotherStationHasTheFileOpenAreSaidNotTakenAsTheEnd) {
  AddNames(20);
  store::RecordFile other(folder.File("NAMES.DAT"), NamesDecl());
  ASSERT_TRUE(other.Open(store::Access::kShared).ok());
  DamageRecord("NAME0003", 'X');
  terminal.PushWait(10);
  AnswerStop();
  terminal.PushKey(key::Ins);
  AnswerStop();  // no add into a file whose keys are damaged
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_calls, 0);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NE(stops[0].find("KEY FILE MUST BE REBUILT in Names"), std::string::npos) << stops[0];
  EXPECT_NE(stops[0].find("Close the program on the other stations"), std::string::npos)
      << stops[0];
  EXPECT_TRUE(names->IsOpen()) << "the station goes on with the file";
}

}  // namespace
}  // namespace browse_test
