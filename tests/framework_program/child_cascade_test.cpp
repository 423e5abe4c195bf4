// The cascade of a parent's key value to its children, as a form writes it: duplicate parent
// names keep their children, and a cascade killed at any step is finished exactly once by the
// next opening of the files.
#include "framework/child_cascade.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>

#include "framework/cascade_intent.h"
#include "framework/form_action.h"
#include "framework/open_files.h"
#include "framework/rebuild_keys.h"
#include "framework/station_check.h"
#include "framework/what_delete_takes.h"
#include "framework_fixture.h"
#include "platform/store/file_system.h"
#include "platform/text/code_page_437.h"
#include "tests/support/case_pairs_437.h"

namespace framework_test {
namespace {

using framework::kActionChange;
using framework::kActionDelete;

constexpr std::size_t kCategoryKey = 0, kCategoryField = 0;
constexpr std::size_t kTapeCategoryKey = 0, kTapeCategoryField = 1;

class CascadeTest : public FrameworkTest {
 protected:
  CascadeTest() : tapes("TAPES.DAT", TapeDecl()), categories("CATEGORY.DAT", CategoryDecl()) {
    EXPECT_TRUE(tapes.Create().ok());
    EXPECT_TRUE(categories.Create().ok());
    Open();
  }

  void Open() {
    framework::OpenOneFile(tapes, "Tapes", 0);
    framework::OpenOneFile(categories, "Category", 0);
  }

  void AddCategory(const std::string& name) {
    categories.ClearRecord();
    categories.FieldAt(kCategoryField).SetString(name);
    ASSERT_TRUE(categories.Add().ok());
  }
  void AddTape(const std::string& category, int date, const std::string& title) {
    tapes.ClearRecord();
    tapes.FieldAt(0).SetLong(date);
    tapes.FieldAt(kTapeCategoryField).SetString(category);
    tapes.FieldAt(2).SetString(title);
    ASSERT_TRUE(tapes.Add().ok());
  }
  // Youth's four tapes (one in other letter case) between tapes of other categories.
  void AddTapes(int extra_youth = 0) {
    const std::pair<const char*, int> rows[] = {
        {"Youth", 30}, {"Easter", 10}, {"Youth", 10}, {"Advent", 50},
        {"youth", 20}, {"Easter", 40}, {"Youth", 60}, {"Zion", 5},
    };
    for (auto [category, date] : rows) AddTape(category, date, category + std::to_string(date));
    for (int i = 0; i < extra_youth; ++i) AddTape("Youth", 100 + i, "More" + std::to_string(i));
  }

  // Another station, a child process, records intent and keeps working on it (its lock on the
  // file) until LetGo; finish says whether it then finishes the cascade or goes, leaving it.
  struct StationAtWork {
    pid_t pid = -1;
    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
  };
  StationAtWork IntentAtWorkElsewhere(const framework::CascadeIntent& intent, bool finish) {
    StationAtWork station;
    EXPECT_EQ(pipe(station.to_child), 0);
    EXPECT_EQ(pipe(station.from_child), 0);
    station.pid = fork();
    EXPECT_GE(station.pid, 0);
    if (station.pid == 0) {
      store::Status error;
      auto file = framework::CascadeIntentFile::Record(".", intent, error);
      char byte = file ? 'y' : 'n';
      (void)!write(station.from_child[1], &byte, 1);
      (void)!read(station.to_child[0], &byte, 1);  // at work until the test lets it go
      if (file && finish) file->Finish();
      _exit(0);
    }
    char byte = 0;
    EXPECT_EQ(read(station.from_child[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y') << "the other station could not record its intent";
    return station;
  }
  static void LetGo(StationAtWork& station) {
    char byte = 'g';
    (void)!write(station.to_child[1], &byte, 1);
    int status = 0;
    while (waitpid(station.pid, &status, 0) < 0) {
    }
    for (int fd :
         {station.to_child[0], station.to_child[1], station.from_child[0], station.from_child[1]}) {
      close(fd);
    }
  }

  // Title -> category of every tape on file (a title that appears twice shows as "twice").
  std::map<std::string, std::string> TapesOnFile() {
    std::map<std::string, std::string> result;
    EXPECT_TRUE(tapes.SetRecordOrder(1).ok());
    while (tapes.Next().ok()) {
      std::string title(framework::Trimmed(tapes.FieldAt(2).GetString()));
      std::string category(framework::Trimmed(tapes.FieldAt(kTapeCategoryField).GetString()));
      result[title] = result.count(title) ? "twice" : category;
    }
    return result;
  }
  std::vector<std::string> CategoriesOnFile() {
    std::vector<std::string> names;
    EXPECT_TRUE(categories.SetKeyStart(kCategoryKey).ok());
    while (categories.Next().ok()) {
      names.emplace_back(framework::Trimmed(categories.FieldAt(kCategoryField).GetString()));
    }
    return names;
  }
  int32_t PositionOfCategory(const std::string& name) {
    EXPECT_TRUE(categories.SetRecordOrder(1).ok());
    while (categories.Next().ok()) {
      if (categories.FieldAt(kCategoryField).GetString() ==
          name + std::string(20 - name.size(), ' ')) {
        return categories.CurrentPosition();
      }
    }
    return 0;
  }
  // Finishes what cascades are left as an opening of the files does; the text of the stop window
  // that showed meanwhile (Enter closes it), or "" when none did.
  std::string OpenAndReadAnyStopWindow(int& finished) {
    std::string message;
    terminal.PushWait(10);
    terminal.PushCall([&] {
      for (int row = 1; row <= term::kRows; ++row)
        message += Stripped(terminal.ShownRow(row)) + " ";
    });
    terminal.PushKey(key::Enter);
    finished = framework::FinishInterruptedCascades({&tapes, &categories});
    if (!terminal.ScriptEmpty()) {  // no window asked for the key
      (void)input::AskKey();
      message.clear();
    }
    return message;
  }
  static int IntentFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().extension() == ".CASCADE") ++count;
    }
    return count;
  }

  framework::ChildCascade Children() {
    framework::ChildCascade children;
    children.parent_key = kCategoryKey;
    children.child_file = &tapes;
    children.child_field = kTapeCategoryField;
    children.child_key = kTapeCategoryKey;
    children.children_name = "tapes";
    return children;
  }

  // What the category form does: the record at its position renamed to new_name, or deleted.
  store::Status Write(int action, const std::string& old_name, const std::string& new_name) {
    const int32_t position = PositionOfCategory(old_name);
    EXPECT_NE(position, 0) << old_name;
    EXPECT_TRUE(categories.Get(position).ok());
    if (action == kActionChange) categories.FieldAt(kCategoryField).SetString(new_name);
    return framework::WriteParentWithCascade(
        {categories, kCategoryField, "Category"}, Children(),
        {action, old_name, position, [this, action] {
           return action == kActionChange ? categories.Put() : categories.Delete();
         }});
  }

  store::RecordFile tapes;
  store::RecordFile categories;
};

TEST_F(CascadeTest, ANameAnotherCategoryKeepsMovesNoTape) {
  struct Case {
    int action;
    const char* acted_on;
    const char* new_name;
  };
  const Case cases[] = {{kActionDelete, "Youth", ""},
                        {kActionDelete, "YOUTH", ""},
                        {kActionChange, "Youth", "Young Adults"},
                        {kActionChange, "YOUTH", "Young Adults"}};
  AddTapes();
  const std::map<std::string, std::string> before = TapesOnFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acted_on + std::string(c.action == kActionDelete ? " deleted" : " renamed"));
    // Two categories of one name as the key compares it (letter case and blanks aside).
    AddCategory("Youth");
    AddCategory("YOUTH");
    terminal.PushKey(key::Enter);  // the window waits for a key
    ASSERT_TRUE(Write(c.action, c.acted_on, c.new_name).ok());
    EXPECT_TRUE(ScreenHolds("Another Category has this name, so") ||
                Shows("Another Category has this name, so"));
    EXPECT_EQ(TapesOnFile(), before);
    EXPECT_EQ(IntentFiles(), 0);
    // Back to none of that name, for the next case.
    for (const char* name : {"Youth", "YOUTH", "Young Adults"}) {
      if (int32_t position = PositionOfCategory(name)) {
        ASSERT_TRUE(categories.Get(position).ok());
        ASSERT_TRUE(categories.Delete().ok());
      }
    }
  }
  // The last category of a name takes its tapes with it; one that only changes its letter case
  // is no other category.
  AddCategory("Youth");
  ASSERT_TRUE(Write(kActionChange, "Youth", "YOUTH").ok());
  std::map<std::string, std::string> after = TapesOnFile();
  for (const char* title : {"Youth30", "Youth10", "youth20", "Youth60"}) {
    EXPECT_EQ(after[title], "YOUTH") << title;
  }
  ASSERT_TRUE(Write(kActionDelete, "YOUTH", "").ok());
  after = TapesOnFile();
  EXPECT_EQ(after.size(), 4u);
  EXPECT_EQ(after.count("Youth30"), 0u);
  EXPECT_EQ(IntentFiles(), 0);
}

// A category whose name holds a letter of any case pair: its tapes filed under either case of
// that letter are found by the key, renamed with it and deleted with it, and a tape of the
// category beside it is left alone.
TEST_F(CascadeTest, EveryCasePairOfTheCodePageRenamesAndDeletesTapesOfBothCases) {
  for (auto [lower, upper] : test_support::CasePairs437()) {
    const std::string capital = std::string(1, static_cast<char>(upper)) + "GLISE";
    const std::string small = std::string(1, static_cast<char>(lower)) + "glise";
    SCOPED_TRACE(text::Cp437ToUtf8(capital));
    AddCategory(capital);
    AddCategory("Youth");
    AddTape(small, 10, "small");
    AddTape(capital, 20, "capital");
    AddTape(small, 30, "small again");
    AddTape("Youth", 15, "other");

    // The key finds the tapes of both cases under the category's name.
    tapes.ClearRecord();
    tapes.FieldAt(kTapeCategoryField).SetString(capital);
    ASSERT_TRUE(tapes.SetKeyToValue(kTapeCategoryKey).ok());
    ASSERT_TRUE(tapes.Next().ok());
    EXPECT_EQ(tapes.FieldAt(2).GetString().substr(0, 5), "small");

    ASSERT_TRUE(Write(kActionChange, capital, "Renamed").ok());
    std::map<std::string, std::string> after = TapesOnFile();
    for (const char* title : {"small", "capital", "small again"}) {
      EXPECT_EQ(after[title], "Renamed") << title;
    }
    EXPECT_EQ(after["other"], "Youth");

    // Back to the old name (and its tapes with it), then deleted with them.
    ASSERT_TRUE(Write(kActionChange, "Renamed", small).ok());
    ASSERT_TRUE(Write(kActionDelete, small, "").ok());
    after = TapesOnFile();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_EQ(after["other"], "Youth");
    EXPECT_EQ(CategoriesOnFile(), std::vector<std::string>{"Youth"});
    EXPECT_EQ(IntentFiles(), 0);
    // Empty files for the next pair.
    for (store::RecordFile* file : {&tapes, &categories}) {
      std::vector<int32_t> positions;
      ASSERT_TRUE(file->SetRecordOrder(1).ok());
      while (file->Next().ok()) positions.push_back(file->CurrentPosition());
      for (int32_t position : positions) {
        ASSERT_TRUE(file->Get(position).ok());
        ASSERT_TRUE(file->Delete().ok());
      }
    }
  }
}

// A cascade that another station is still running is not finished by this one; once that
// station has gone, exactly one opening finishes it.
TEST_F(CascadeTest, LookingForAnotherParentLeavesTheCurrentRecordAsItWas) {
  AddCategory("Youth");
  AddCategory("Advent");
  AddCategory("Youth");
  const int32_t advent = PositionOfCategory("Advent");
  struct Case {
    const char* what;
    int32_t current;  // 0: none current
    bool deleted_by_another_station;
    int32_t expected;
  };
  const Case cases[] = {
      {"a record current", advent, false, advent},
      {"none current", 0, false, 0},
      {"the current record deleted meanwhile", advent, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.current != 0) {
      ASSERT_TRUE(categories.Get(c.current).ok());
    } else {
      categories.ForgetCurrent();
    }
    if (c.deleted_by_another_station) {
      store::RecordFile other("CATEGORY.DAT", CategoryDecl());
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Get(c.current).ok());
      ASSERT_TRUE(other.Delete().ok());
      ASSERT_TRUE(other.Close().ok());
    }
    EXPECT_TRUE(framework::ParentValueRemains(categories, kCategoryKey, kCategoryField, "Youth",
                                              "Young", 0));
    EXPECT_EQ(categories.CurrentPosition(), c.expected);
  }
}

// What a delete would take, asked before it is written, is what the cascade then does: the
// category's tapes by the key's count (letter case, blanks and the key's very first and last
// dates included), none when another category keeps the name.
TEST_F(CascadeTest, WhatADeleteTakesIsWhatTheCascadeDoes) {
  for (const char* name : {"Choir", "Youth", "Easter", "EASTER  ", "Zion", "Advent"}) {
    AddCategory(name);
  }
  AddTapes();
  constexpr int32_t kAdventTape = 4;  // stays throughout, the record a screen behind shows
  AddTape("Youth", std::numeric_limits<int32_t>::max(), "Last");
  AddTape("YOUTH", std::numeric_limits<int32_t>::min(), "First");
  struct Case {
    const char* category;
    bool kept;
    int64_t tapes;
  };
  const Case cases[] = {
      {"Choir", false, 0},   // no tapes
      {"Youth", false, 6},   // some tapes, of both cases and at both ends of the dates
      {"Zion", false, 1},    // the last category of the key
      {"Easter", true, 0},   // the name another category keeps
      {"EASTER", false, 2},  // now the last of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    const int32_t position = PositionOfCategory(c.category);
    ASSERT_TRUE(categories.Get(position).ok());
    ASSERT_TRUE(tapes.Get(kAdventTape).ok());
    const std::string tape_title = tapes.FieldAt(2).GetString();
    const framework::DeleteTakes takes =
        framework::WhatDeleteTakes(categories, kCategoryField, Children());
    EXPECT_EQ(takes.value_kept, c.kept);
    EXPECT_EQ(takes.children, c.tapes);
    // Both files' buffers and current records are as they were.
    EXPECT_EQ(categories.CurrentPosition(), position);
    EXPECT_EQ(framework::Trimmed(categories.FieldAt(kCategoryField).GetString()), c.category);
    EXPECT_EQ(tapes.CurrentPosition(), kAdventTape);
    EXPECT_EQ(tapes.FieldAt(2).GetString(), tape_title);

    const std::size_t before = TapesOnFile().size();
    if (c.kept) terminal.PushKey(key::Enter);  // the window that says the tapes stay
    ASSERT_TRUE(Write(kActionDelete, c.category, "").ok());
    EXPECT_EQ(before - TapesOnFile().size(), static_cast<std::size_t>(c.tapes));
  }
  // Without a key over the children they cannot be counted at once.
  framework::ChildCascade unkeyed = Children();
  unkeyed.child_key.reset();
  EXPECT_EQ(framework::WhatDeleteTakes(categories, kCategoryField, unkeyed).children, std::nullopt);
}

// The walk over a category's tapes finds them whatever their dates: a negative date compares
// below a date of zero bytes, the highest date stands last in the key.
TEST_F(CascadeTest, TapesAtEitherEndOfTheDatesFollowTheirCategory) {
  AddCategory("Youth");
  AddCategory("Zion");
  const int dates[] = {std::numeric_limits<int32_t>::min(), -1, 0, 7,
                       std::numeric_limits<int32_t>::max()};
  for (int date : dates) AddTape("Youth", date, "Youth" + std::to_string(date));
  AddTape("Zion", std::numeric_limits<int32_t>::min(), "Zion");
  ASSERT_TRUE(Write(kActionChange, "Youth", "Young").ok());
  std::map<std::string, std::string> after = TapesOnFile();
  for (int date : dates) EXPECT_EQ(after["Youth" + std::to_string(date)], "Young") << date;
  ASSERT_TRUE(Write(kActionDelete, "Young", "").ok());
  EXPECT_EQ(TapesOnFile(), (std::map<std::string, std::string>{{"Zion", "Zion"}}));
  EXPECT_EQ(IntentFiles(), 0);
}

TEST_F(CascadeTest, OnlyAnIntentWhoseStationHasGoneIsClaimed) {
  StationAtWork station =
      IntentAtWorkElsewhere({kActionDelete, "CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 1,
                             "TAPES.DAT", "CATEGORYK1", "CATEGORY", "Youth"},
                            /*finish=*/false);
  EXPECT_EQ(IntentFiles(), 1);
  EXPECT_TRUE(framework::CascadeIntentFile::ClaimAbandoned(".").claimed.empty());
  LetGo(station);
  {
    auto claimed = framework::CascadeIntentFile::ClaimAbandoned(".").claimed;
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(claimed[0]->intent().action, kActionDelete);
    // While this station has it, no other does.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      _exit(framework::CascadeIntentFile::ClaimAbandoned(".").claimed.empty() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(other, &status, 0) < 0) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    claimed[0]->Finish();
  }
  EXPECT_EQ(IntentFiles(), 0);
  // One whose station died while writing it (before it was in place) is cleared away.
  std::ofstream("TAPES.0123.CASCADE.new") << "RECCASC1\nP\naction=33";
  EXPECT_TRUE(framework::CascadeIntentFile::ClaimAbandoned(".").claimed.empty());
  EXPECT_FALSE(std::filesystem::exists("TAPES.0123.CASCADE.new"));
}

// Two cascades left over, the second renaming the name the first gave: finished in the order
// they were made, every tape ends under the last name.
TEST_F(CascadeTest, LeftOverCascadesAreFinishedInTheOrderTheyWereMade) {
  AddCategory("Zion");
  AddCategory("Adults");  // the name Youth has after both renames
  AddTapes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool done = true;
    for (auto [from, to] :
         {std::pair{"Youth", "Young Adults"}, std::pair{"Young Adults", "Adults"}}) {
      framework::CascadeIntent intent{kActionChange, "CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 0,
                                      "TAPES.DAT",   "CATEGORYK1",   "CATEGORY",   from,       to};
      store::Status error;
      done = done && framework::CascadeIntentFile::Record(".", intent, error) != nullptr;
    }
    _exit(done ? 0 : 1);  // both categories renamed meanwhile, no tape moved
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(IntentFiles(), 2);
  EXPECT_EQ(framework::FinishInterruptedCascades({&tapes, &categories}), 2);
  std::map<std::string, std::string> after = TapesOnFile();
  for (const char* title : {"Youth30", "Youth10", "youth20", "Youth60"}) {
    EXPECT_EQ(after[title], "Adults") << title;
  }
  EXPECT_EQ(after["Zion5"], "Zion");
  EXPECT_EQ(IntentFiles(), 0);
}

// Files anyone with write access to the folder can put under an intent's name. None of them
// changes anything outside the folder or through a link: each is refused with a message naming
// it and left where it is, or (a change that never happened) dropped as a real one would be.
TEST_F(CascadeTest, APlantedIntentIsRefusedAndChangesNothingOutsideItsFolder) {
  AddCategory("Easter");
  AddCategory("Youth");
  AddCategory("Advent");
  AddTapes();  // Zion has tapes but no category, so a delete of Zion agrees with CATEGORY.DAT
  AddTape("Lent", 70, "Lent70");
  // Another folder's catalog: its CATEGORY.DAT has no Easter, so a delete of Easter agrees there.
  std::filesystem::create_directory("other");
  {
    store::RecordFile other_tapes("other/TAPES.DAT", TapeDecl());
    store::RecordFile other_categories("other/CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(other_tapes.Create().ok() && other_tapes.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other_categories.Create().ok());
    for (int i = 0; i < 5; ++i) {
      other_tapes.ClearRecord();
      other_tapes.FieldAt(kTapeCategoryField).SetString("Easter");
      other_tapes.FieldAt(2).SetString("Easter" + std::to_string(i));
      ASSERT_TRUE(other_tapes.Add().ok());
    }
  }
  auto intent_text = [](int action, std::string parent, std::string child, std::string old_value,
                        std::string new_value = "") {
    return framework::CascadeIntentText(framework::CascadeIntent{
        action, std::move(parent), "CATEGORYK1", "CATEGORY", 0, std::move(child), "CATEGORYK1",
        "CATEGORY", std::move(old_value), std::move(new_value)});
  };
  // A link's target outside the folder: an intent this folder would carry out (Zion's tapes).
  const std::string target = "other/INTENT.TXT";
  std::ofstream(target) << intent_text(kActionDelete, "CATEGORY.DAT", "TAPES.DAT", "Zion");
  const std::string absolute = std::filesystem::absolute("other").string();
  auto write = [](const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
  };

  struct Case {
    const char* what;
    std::function<void(const std::string& name)> plant;
    bool refused;  // false: dropped as an intent whose change never happened
  };
  const std::vector<Case> cases = {
      {"a symbolic link to a file holding intent text",
       [&](const std::string& name) { ASSERT_EQ(symlink("other/INTENT.TXT", name.c_str()), 0); },
       true},
      {"a second name (hard link) of a file outside the folder",
       [&](const std::string& name) { ASSERT_EQ(link(target.c_str(), name.c_str()), 0); }, true},
      {"a symbolic link to /dev/zero",
       [](const std::string& name) { ASSERT_EQ(symlink("/dev/zero", name.c_str()), 0); }, true},
      {"a FIFO", [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, true},
      {"a device",
       [](const std::string& name) {
         if (mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
           ASSERT_EQ(symlink("/dev/null", name.c_str()), 0);  // no right to make devices here
         }
       },
       true},
      {"a folder",
       [](const std::string& name) { ASSERT_TRUE(std::filesystem::create_directory(name)); }, true},
      {"a huge sparse file that starts like an intent",
       [&](const std::string& name) {
         write(name, intent_text(kActionDelete, "CATEGORY.DAT", "TAPES.DAT", "Zion"));
         const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
         close(fd);
       },
       true},
      {"an intent naming another folder's files",
       [&](const std::string& name) {
         write(name,
               intent_text(kActionDelete, "../other/CATEGORY.DAT", "../other/TAPES.DAT", "Easter"));
       },
       true},
      {"an intent naming files by absolute path",
       [&](const std::string& name) {
         write(name, intent_text(kActionDelete, absolute + "/CATEGORY.DAT", absolute + "/TAPES.DAT",
                                 "Easter"));
       },
       true},
      {"an intent whose parent file is another folder's",
       [&](const std::string& name) {
         write(name, intent_text(kActionDelete, "../other/CATEGORY.DAT", "TAPES.DAT", "Easter"));
       },
       true},
      {"an intent naming a file that is no data file of the program",
       [&](const std::string& name) {
         write("NOTES.DAT", "not a record file\n");
         write(name, intent_text(kActionDelete, "NOTES.DAT", "TAPES.DAT", "Easter"));
       },
       true},
      {"an intent naming a key the file does not have",
       [&](const std::string& name) {
         std::string text = intent_text(kActionDelete, "CATEGORY.DAT", "TAPES.DAT", "Zion");
         const std::string hex_key = "43415445474F52594B31";                   // CATEGORYK1
         text.replace(text.rfind(hex_key), hex_key.size(), "5449544C454B31");  // TITLEK1
         write(name, text);
       },
       true},
      {"a rename to a name CATEGORY.DAT does not have",
       [&](const std::string& name) {
         write(name, intent_text(kActionChange, "CATEGORY.DAT", "TAPES.DAT", "Lent", "Harvest"));
       },
       true},
      {"a text that is no intent",
       [&](const std::string& name) { write(name, "RECCASC1\nP\naction=33\nrm -rf /\n"); }, true},
      {"a delete of a name CATEGORY.DAT still has",
       [&](const std::string& name) {
         write(name, intent_text(kActionDelete, "CATEGORY.DAT", "TAPES.DAT", "Easter"));
       },
       false},
      {"a symbolic link under the name of one still being written",
       [&](const std::string& name) {
         ASSERT_EQ(symlink("other/INTENT.TXT", (name + ".new").c_str()), 0);
       },
       true},
  };
  auto snapshot = [] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("other")) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const std::map<std::string, std::string> other_before = snapshot();
  const std::map<std::string, std::string> before = TapesOnFile();
  const std::vector<std::string> categories_before = CategoriesOnFile();
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char id[32];
    std::snprintf(id, sizeof id, "%024X", ++number);
    const std::string name = std::string("TAPES.") + id + ".CASCADE";
    c.plant(name);
    const std::string planted = std::filesystem::exists(name + ".new") ? name + ".new" : name;
    struct stat planted_info {};
    ASSERT_EQ(lstat(planted.c_str(), &planted_info), 0);
    const auto started = std::chrono::steady_clock::now();
    int finished = 0;
    const std::string message = OpenAndReadAnyStopWindow(finished);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(finished, c.refused ? 0 : 1);
    if (c.refused) {
      EXPECT_NE(message.find(planted), std::string::npos) << message;
      EXPECT_NE(message.find("administrator"), std::string::npos) << message;
      struct stat after {};
      EXPECT_EQ(lstat(planted.c_str(), &after), 0) << "left where it is";
      EXPECT_EQ(after.st_ino, planted_info.st_ino);
    } else {
      EXPECT_EQ(message, "");
      EXPECT_FALSE(std::filesystem::exists(planted));
    }
    EXPECT_EQ(TapesOnFile(), before);
    EXPECT_EQ(CategoriesOnFile(), categories_before);
    EXPECT_EQ(snapshot(), other_before) << "a file outside the folder changed";
    std::printf("%s: %.3f s\n", c.what, seconds);
    // Told once: the next opening in this run leaves it alone without asking again.
    EXPECT_EQ(OpenAndReadAnyStopWindow(finished), "");
    EXPECT_EQ(finished, 0);
    std::filesystem::remove_all(planted);
  }
}

// An intent of another user's station that this one may not write (a shared folder whose files
// only their owner writes): left to that station while it works on it, and named once it has gone.
TEST_F(CascadeTest, AnIntentThisStationMayNotWriteIsLeftToItsStationOrNamed) {
  class NoWriteToIntents : public store::ForwardingFileSystem {
   public:
    int Open(const std::string& path, int flags, mode_t mode) override {
      if (path.ends_with(".CASCADE") && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return -1;
      }
      return ForwardingFileSystem::Open(path, flags, mode);
    }
  } no_write;
  AddCategory("Youth");
  AddTapes();
  const std::map<std::string, std::string> before = TapesOnFile();
  StationAtWork station =
      IntentAtWorkElsewhere({kActionDelete, "CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 1,
                             "TAPES.DAT", "CATEGORYK1", "CATEGORY", "Zion"},
                            /*finish=*/false);
  store::SetFileSystem(&no_write);
  int finished = 0;
  EXPECT_EQ(OpenAndReadAnyStopWindow(finished), "") << "its station is at work";
  LetGo(station);
  const std::string message = OpenAndReadAnyStopWindow(finished);
  store::SetFileSystem(nullptr);
  EXPECT_NE(message.find(".CASCADE"), std::string::npos) << message;
  EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(IntentFiles(), 1);
  EXPECT_EQ(TapesOnFile(), before);
}

// A rename of Youth into Young is still being carried to its tapes by another station: a delete
// (or rename) of Young waits for it, since tapes moved into Young after this station's walk had
// passed would be left under a category that is gone. Given up, nothing is written; a cascade on
// other names goes on at once; once the other station is done, the delete goes through.
TEST_F(CascadeTest, ACascadeOnANameAnotherStationsCascadeStillMovesWaitsForIt) {
  AddCategory("Young");
  AddCategory("Adults");
  AddTapes();
  StationAtWork station =
      IntentAtWorkElsewhere({kActionChange, "CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 1,
                             "TAPES.DAT", "CATEGORYK1", "CATEGORY", "Youth", "Young"},
                            /*finish=*/true);
  terminal.SetIdleWhenEmpty(true);  // the wait looks for keys: none is no hang-up
  framework::SetHeldRecordWait(0.3);
  const std::map<std::string, std::string> before = TapesOnFile();

  EXPECT_EQ(Write(kActionDelete, "Young", "").code(), platform::error::kRecordIsAlreadyHeld);
  EXPECT_EQ(CategoriesOnFile(), (std::vector<std::string>{"Adults", "Young"}));
  EXPECT_EQ(TapesOnFile(), before);
  EXPECT_EQ(IntentFiles(), 1) << "only the other station's";
  EXPECT_TRUE(Write(kActionChange, "Adults", "Grown-ups").ok()) << "other names go on";

  LetGo(station);
  EXPECT_TRUE(Write(kActionDelete, "Young", "").ok());
  EXPECT_EQ(CategoriesOnFile(), (std::vector<std::string>{"Grown-ups"}));
  EXPECT_EQ(IntentFiles(), 0);
  framework::SetHeldRecordWait(framework::kHeldRecordWaitSeconds);
}

// An intent is shared by every station of the folder: whoever writes it, with whatever umask,
// it takes the owner and modes of the child's data file.
TEST_F(CascadeTest, AnIntentTakesTheOwnerAndModesOfItsChildFile) {
  AddCategory("Youth");
  AddTapes();
  ASSERT_EQ(::chmod("TAPES.DAT", 0660), 0);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown("TAPES.DAT", 65534, 65534), 0);
  struct stat like {};
  ASSERT_EQ(::stat("TAPES.DAT", &like), 0);
  const mode_t previous = ::umask(077);
  framework::CascadeIntent intent{kActionDelete, "CATEGORY.DAT", "CATEGORYK1", "CATEGORY", 1,
                                  "TAPES.DAT",   "CATEGORYK1",   "CATEGORY",   "Youth"};
  store::Status error;
  auto file = framework::CascadeIntentFile::Record(".", intent, error);
  ::umask(previous);
  ASSERT_TRUE(file) << error.ToString();
  struct stat info {};
  ASSERT_EQ(::stat(file->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  EXPECT_EQ(info.st_gid, like.st_gid);
  if (root) EXPECT_EQ(info.st_uid, like.st_uid);
  file->Finish();
}

TEST_F(CascadeTest, AnIntentReadsBackAsWritten) {
  framework::CascadeIntent intent{
      kActionChange,    "data/CATEGORY.DAT", "CATEGORYK1", "CATEGORY",   7,
      "data/TAPES.DAT", "CATEGORYK1",        "CATEGORY",   "Youth=\n  ", "Young Adults"};
  EXPECT_EQ(framework::ParseCascadeIntent(framework::CascadeIntentText(intent)), intent);
  std::string torn = framework::CascadeIntentText(intent);
  torn.resize(torn.size() - 4);  // no end line
  EXPECT_FALSE(framework::ParseCascadeIntent(torn).has_value());
}

// Kills the station running a cascade at each of its steps in turn (and at random steps of a
// longer one), then opens the files as the next start does: the cascade is complete exactly
// once, or, when the kill came before the category was written, nothing changed at all.
TEST_F(CascadeTest, ACascadeKilledAtAnyStepIsFinishedExactlyOnceAtTheNextOpening) {
  struct Trial {
    int action;
    int extra_youth;
    int kill_at;  // the step (counted from 1) at which the station dies
  };
  std::vector<Trial> trials;
  for (int action : {kActionChange, kActionDelete}) {
    for (int step = 1; step <= 8; ++step) trials.push_back({action, 0, step});
  }
  std::mt19937 random(std::random_device{}());
  const unsigned seed = random();
  SCOPED_TRACE("seed " + std::to_string(seed));
  random.seed(seed);
  // CASCADE_KILL_TRIALS asks for more random trials (the figures in bench/README.md).
  const char* more = std::getenv("CASCADE_KILL_TRIALS");
  const int random_trials = more != nullptr ? std::atoi(more) : 6;
  for (int i = 0; i < random_trials; ++i) {
    // More children than one run of the store's change batch; CASCADE_KILL_TAPES for more.
    const char* tapes_asked = std::getenv("CASCADE_KILL_TAPES");
    const int extra = tapes_asked != nullptr ? std::atoi(tapes_asked) : 600;
    trials.push_back({i % 2 == 0 ? kActionChange : kActionDelete, extra,
                      std::uniform_int_distribution<int>(1, extra + 7)(random)});
  }
  int killed_before_write = 0, killed_after_write = 0, not_killed = 0, rebuilt = 0;
  double slowest_start = 0;  // seconds: opening (with the rebuild) and finishing, the longest
  for (const Trial& trial : trials) {
    SCOPED_TRACE((trial.action == kActionChange ? "rename, " : "delete, ") +
                 std::to_string(trial.extra_youth) + " more, killed at step " +
                 std::to_string(trial.kill_at));
    ASSERT_TRUE(tapes.Close().ok());
    ASSERT_TRUE(categories.Close().ok());
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove(entry.path());
    }
    ASSERT_TRUE(tapes.Create().ok());
    ASSERT_TRUE(categories.Create().ok());
    Open();
    AddCategory("Advent");
    AddCategory("Youth");
    AddTapes(trial.extra_youth);
    const std::map<std::string, std::string> before = TapesOnFile();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      framework::SetCascadeStepHook([&steps, &trial](std::string_view) {
        if (++steps == trial.kill_at) raise(SIGKILL);
      });
      _exit(Write(trial.action, "Youth", "Young Adults").ok() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    const bool killed = WIFSIGNALED(status);
    if (!killed) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the write that was not killed failed";
    }

    // The next start: the files opened (keys rebuilt where the kill left them unfinished).
    store::Result<store::FileReport> report = store::InspectFile("TAPES.DAT");
    if (report.ok() && report.value.unfinished_change) ++rebuilt;
    const auto started = std::chrono::steady_clock::now();
    Open();
    framework::FinishInterruptedCascades({&tapes, &categories});
    slowest_start =
        std::max(slowest_start,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    const std::vector<std::string> names = CategoriesOnFile();
    std::map<std::string, std::string> expected = before;
    const bool written = names != std::vector<std::string>{"Advent", "Youth"};
    EXPECT_TRUE(killed || written);
    EXPECT_FALSE(trial.kill_at == 1 && written);  // died before the category was written
    if (written) {
      EXPECT_EQ(names, trial.action == kActionChange
                           ? (std::vector<std::string>{"Advent", "Young Adults"})
                           : std::vector<std::string>{"Advent"});
      for (auto it = expected.begin(); it != expected.end();) {
        if (!framework::SameKeyValue(it->second, "Youth")) {
          ++it;
        } else if (trial.action == kActionChange) {
          (it++)->second = "Young Adults";
        } else {
          it = expected.erase(it);
        }
      }
    }
    EXPECT_EQ(TapesOnFile(), expected);
    EXPECT_EQ(IntentFiles(), 0);
    ++(killed ? (written ? killed_after_write : killed_before_write) : not_killed);
    // Once done, another opening finds nothing more to do.
    framework::FinishInterruptedCascades({&tapes, &categories});
    EXPECT_EQ(TapesOnFile(), expected);
  }
  std::printf(
      "cascade kills: %zu trials, %d killed before the category was written, %d after, "
      "%d ran to the end; %d left the tapes' keys to rebuild; slowest next start %.3f s\n",
      trials.size(), killed_before_write, killed_after_write, not_killed, rebuilt, slowest_start);
}

}  // namespace
}  // namespace framework_test
