// A category rename whose station died after the category was written and before its tapes
// followed: the next start of Sermora finishes it before the main screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "another_station.h"
#include "framework/cascade_intent.h"
#include "framework/form_action.h"
#include "platform/keys/keycodes.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

class InterruptedCascadeTest : public SermoraRunTest {};

// The station that dies: its intent is on disk, the category renamed, no tape moved yet.
bool RenameAndDieThere() {
  sermora::CategoryFile categories;
  if (!categories.Open(store::Access::kShared).ok() || !categories.Get(2).ok()) return false;
  framework::CascadeIntent intent;
  intent.action = framework::kActionChange;
  intent.parent_file = categories.path();
  intent.parent_key = "CATEGORYK1";
  intent.parent_field = "CATEGORY";
  intent.parent_position = 2;
  intent.child_file = sermora::TapesFile().path();
  intent.child_key = "CATEGORYK1";
  intent.child_field = "CATEGORY";
  intent.old_value = categories.CATEGORY.GetString();
  intent.new_value = "Young Adults";
  store::Status error;
  auto recorded = framework::CascadeIntentFile::Record(".", intent, error);
  categories.CATEGORY = "Young Adults";
  return recorded && categories.Put().ok();  // and the process ends without finishing
}

TEST_F(InterruptedCascadeTest, TheNextStartMovesTheTapesLeftUnderTheOldName) {
  AddCategory("Adults");
  AddCategory("Youth");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Youth", "", ""});
  AddTape({1, 2, 1994, "9:00am", "Jones", "Retreat", "Adults", "", ""});
  AddTape({1, 3, 1994, "9:00am", "Brown", "Camp", "youth", "", ""});
  InAnotherProcess(RenameAndDieThere);
  Pause();
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TapesInDateOrder(),
            (std::vector<std::string>{"Smith/New Year/Young Adults", "Jones/Retreat/Adults",
                                      "Brown/Camp/Young Adults"}));
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Adults", "Young Adults"}));
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_NE(entry.path().extension(), ".CASCADE") << entry.path();
  }
}

// An intent someone put in the office's folder that names another folder's catalog: the start
// says which file it left alone and what to do, and goes on to the main screen; neither folder's
// tapes change.
TEST_F(InterruptedCascadeTest, AnIntentNamingAnotherFoldersFilesIsRefusedAtTheStart) {
  AddCategory("Easter");
  AddTape({4, 3, 1994, "9:00am", "Smith", "Sunrise", "Easter", "", ""});
  std::filesystem::create_directory("other");
  {
    sermora::TapesFile other("other/TAPES.DAT");
    ASSERT_TRUE(other.Create().ok() && other.Open(store::Access::kShared).ok());
    for (int i = 0; i < 50; ++i) {
      other.ClearRecord();
      other.TITLE = "Easter " + std::to_string(i);
      other.CATEGORY = "Easter";
      ASSERT_TRUE(other.Add().ok());
    }
    sermora::CategoryFile no_easter("other/CATEGORY.DAT");
    ASSERT_TRUE(no_easter.Create().ok());
  }
  auto bytes = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string other_before = bytes("other/TAPES.DAT");
  const char* planted = "TAPES.0000000000000001.CASCADE";
  std::ofstream(planted) << framework::CascadeIntentText(framework::CascadeIntent{
      framework::kActionDelete, "other/CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 0,
      "other/TAPES.DAT", "CATEGORYK1", "CATEGORY", "Easter", ""});
  std::string message;
  Pause();
  Check([&] { message = ScreenText(); });
  Keys({key::Enter});
  Pause();
  Check([] { EXPECT_FALSE(ScreenShows("Program Stop")); });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(message.find("Program Stop"), std::string::npos) << message;
  EXPECT_NE(message.find(planted), std::string::npos) << message;
  EXPECT_EQ(bytes("other/TAPES.DAT"), other_before);
  EXPECT_EQ(TapesInDateOrder(), std::vector<std::string>{"Smith/Sunrise/Easter"});
  EXPECT_TRUE(std::filesystem::exists(planted)) << "left alone";
}

}  // namespace
}  // namespace sermora_test
