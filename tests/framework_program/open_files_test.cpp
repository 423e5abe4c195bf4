#include "framework/open_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "framework/file_failure_text.h"
#include "framework_fixture.h"
#include "platform/control/stop_window.h"
#include "platform/store/bulk_append.h"
#include "platform/text/code_page_437.h"
#include "tests/support/old_key_file.h"

namespace framework_test {
namespace {

using framework::CREATE_MISSING;
using framework::OpenOneFile;

class OpenFiles : public FrameworkTest {
 protected:
  // Runs OpenOneFile as the program would, inside the main procedure runner, so that a fatal
  // error can end the "program"; reached tells whether control came back.
  int OpenInProgram(store::RecordFile& file, const char* title) {
    reached = false;
    return control::RunMainProcedure([&] {
      OpenOneFile(file, title, 0);
      reached = true;
    });
  }
  // Looks at the stop window when it shows, then answers it with key.
  void AnswerStop(int key) {
    terminal.PushCall([this] {
      stop_text.clear();
      for (int row = 1; row <= term::kRows; ++row) {
        std::string line = terminal.ShownRow(row);
        if (line.find('\'') != std::string::npos) stop_text += line;
      }
      row25 = terminal.ShownRow(25);
    });
    terminal.PushKey(key);
  }
  void AddCategories(store::RecordFile& file, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      file.ClearRecord();
      file.FieldAt(0).SetString(name);
      ASSERT_TRUE(file.Add().ok());
    }
  }

  bool reached = false;
  std::string stop_text;
  std::string row25;
};

TEST_F(OpenFiles, AMissingFileIsCreatedEmptyWithoutAMessage) {
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  CREATE_MISSING = true;
  OpenOneFile(file, "Category", 0);  // any stop window would wait for a key and end the script
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.access(), store::Access::kShared);
  EXPECT_FALSE(CREATE_MISSING);
  EXPECT_TRUE(std::filesystem::exists("CATEGORY.DAT"));
  EXPECT_EQ(file.RecordCount().value, 0);
}

TEST_F(OpenFiles, CloseOnlyClosesAndOpensNothing) {
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  CREATE_MISSING = true;
  OpenOneFile(file, "Category", 0);
  ASSERT_TRUE(file.IsOpen());
  CREATE_MISSING = true;
  OpenOneFile(file, "Category", 1);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(CREATE_MISSING);
}

TEST_F(OpenFiles, DamagedKeysAreRebuiltWithTheLineOnRow25) {
  {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    AddCategories(file, {"Youth", "Easter", "Advent"});
  }
  std::filesystem::remove("CATEGORY.CATEGORYK1.KEY");
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  OpenOneFile(file, "Category", 0);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.access(), store::Access::kShared);
  // The last frame presented before the line closed.
  EXPECT_NE(terminal.ShownRow(25).find("REBUILDING KEY  FILES FOR: Category"), std::string::npos)
      << terminal.ShownRow(25);
  EXPECT_EQ(screen::Current().RowText(25), std::string(80, ' '));  // gone from the screen
  std::vector<std::string> names;
  ASSERT_TRUE(file.SetKeyStart(0).ok());
  while (file.Next().ok()) names.push_back(file.FieldAt(0).GetString().substr(0, 6));
  EXPECT_EQ(names, (std::vector<std::string>{"Advent", "Easter", "Youth "}));
}

// Key files of the order before accents sorted with their letters are rebuilt by the first
// program to open them, and read in the new order from then on.
TEST_F(OpenFiles, AKeyFileOfTheOldOrderIsRebuiltOnFirstOpen) {
  auto cp437 = [](const char* utf8) { return text::Utf8ToCp437(utf8).cp437; };
  {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    for (const char* name : {"Youth", "Ñandú", "Église", "Nyssa", "Advent", "Zürich", "Olsen"}) {
      file.ClearRecord();
      file.FieldAt(0).SetString(cp437(name));
      ASSERT_TRUE(file.Add().ok());
    }
  }
  test_support::WriteKeyFileVersion("CATEGORY.CATEGORYK1.KEY", 2);
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  OpenOneFile(file, "Category", 0);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_NE(terminal.ShownRow(25).find("REBUILDING KEY  FILES FOR: Category"), std::string::npos)
      << terminal.ShownRow(25);
  EXPECT_EQ(test_support::KeyFileVersion("CATEGORY.CATEGORYK1.KEY"), 3u);
  std::vector<std::string> names;
  ASSERT_TRUE(file.SetKeyStart(0).ok());
  while (file.Next().ok()) {
    std::string name = file.FieldAt(0).GetString();
    names.push_back(text::Cp437ToUtf8(name.substr(0, name.find_last_not_of(' ') + 1)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Advent", "Église", "Nyssa", "Ñandú", "Olsen", "Youth",
                                             "Zürich"}));
}

TEST_F(OpenFiles, ARebuildRefusedByAnotherStationSaysSoAndGoesOn) {
  {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    AddCategories(file, {"Youth"});
  }
  // Another station (a process of its own) has the file open while its key file is lost.
  int opened[2], done[2];
  ASSERT_EQ(pipe(opened), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t station = fork();
  ASSERT_GE(station, 0);
  if (station == 0) {
    store::RecordFile other("CATEGORY.DAT", CategoryDecl());
    char answer = other.Open(store::Access::kShared).ok() ? 'y' : 'n';
    (void)!write(opened[1], &answer, 1);
    (void)!read(done[0], &answer, 1);
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(opened[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  std::filesystem::remove("CATEGORY.CATEGORYK1.KEY");

  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Enter);
  CREATE_MISSING = true;
  EXPECT_EQ(OpenInProgram(file, "Category"), 0);
  (void)!write(done[1], &answer, 1);
  waitpid(station, nullptr, 0);
  for (int fd : {opened[0], opened[1], done[0], done[1]}) close(fd);

  EXPECT_TRUE(reached);  // the program goes on without the file
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(CREATE_MISSING);
  EXPECT_NE(stop_text.find("'NEED EXCLUSIVE ACCESS TO REBUILD KEY'"), std::string::npos)
      << stop_text;
  EXPECT_NE(row25.find("REBUILDING KEY  FILES FOR: Category"), std::string::npos) << row25;
  // Once the other station has gone, the next start rebuilds.
  OpenOneFile(file, "Category", 0);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.RecordCount().value, 1);
}

// Another station, a process of its own, keeps the category file open in the given way until
// it is told to go.
class OtherStation {
 public:
  OtherStation(store::Access access) {
    EXPECT_EQ(pipe(opened_), 0);
    EXPECT_EQ(pipe(done_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      store::RecordFile other("CATEGORY.DAT", CategoryDecl());
      char answer = other.Open(access).ok() ? 'y' : 'n';
      (void)!write(opened_[1], &answer, 1);
      (void)!read(done_[0], &answer, 1);
      _exit(0);
    }
    char answer = 0;
    EXPECT_EQ(read(opened_[0], &answer, 1), 1);
    opened = answer == 'y';
  }
  ~OtherStation() {
    char go = 'g';
    (void)!write(done_[1], &go, 1);
    waitpid(pid_, nullptr, 0);
    for (int fd : {opened_[0], opened_[1], done_[0], done_[1]}) close(fd);
  }
  bool opened = false;

 private:
  int opened_[2], done_[2];
  pid_t pid_ = -1;
};

TEST_F(OpenFiles, TheWaitForOtherStationsSaysWhatItWaitsForAndEscGivesUp) {
  struct Case {
    store::Access other;  // how the other station has the file
    bool keys_lost;       // this station finds the keys damaged and must rebuild them
    const char* waiting;  // what row 25 says meanwhile
    const char* stop;     // the stop window after Esc
  };
  const Case cases[] = {
      {store::Access::kExclusive, false,
       "WAITING: ANOTHER STATION HAS Category TO ITSELF    Esc GIVES UP",
       "you stopped waiting for the station"},
      {store::Access::kShared, true,
       "WAITING FOR THE OTHER STATIONS TO CLOSE Category    Esc GIVES UP",
       "'NEED EXCLUSIVE ACCESS TO REBUILD KEY'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    std::filesystem::remove("CATEGORY.DAT");
    std::filesystem::remove("CATEGORY.CATEGORYK1.KEY");
    {
      store::RecordFile file("CATEGORY.DAT", CategoryDecl());
      ASSERT_TRUE(file.Create().ok());
      ASSERT_TRUE(file.Open(store::Access::kShared).ok());
      AddCategories(file, {"Youth"});
    }
    OtherStation station(c.other);
    ASSERT_TRUE(station.opened);
    if (c.keys_lost) std::filesystem::remove("CATEGORY.CATEGORYK1.KEY");
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    std::string waiting;
    terminal.PushCall([&] { waiting = terminal.ShownRow(25); });
    terminal.PushKey(key::Esc);
    AnswerStop(key::Enter);
    store::SetLockWait(120);  // as while the program opens its files
    OpenInProgram(file, "Category");
    store::SetLockWait(0);
    EXPECT_TRUE(reached) << "the program goes on without the file";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(waiting.find(c.waiting), std::string::npos) << waiting;
    EXPECT_NE(stop_text.find(c.stop), std::string::npos) << stop_text;
    EXPECT_NE(framework::UnopenedFileText(file), "") << "the reason is kept for later refusals";
  }
}

// An import killed while it wrote its rows (a process of its own that ends without a word):
// the program's open undoes it before anyone works on the file, and the stop window says so.
TEST_F(OpenFiles, AnImportLeftUnfinishedIsUndoneAndTheUserIsTold) {
  {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    AddCategories(file, {"Youth", "Easter"});
  }
  pid_t importer = fork();
  ASSERT_GE(importer, 0);
  if (importer == 0) {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    if (!file.Open(store::Access::kExclusive).ok()) _exit(1);
    store::BulkAppend import(file);
    if (!import.Begin(false).ok()) _exit(2);
    for (const char* name : {"Lent", "Advent", "Harvest"}) {
      file.ClearRecord();
      file.FieldAt(0).SetString(name);
      if (!import.Append(file.Record()).ok()) _exit(3);
    }
    _exit(0);  // as if killed: nothing is put back
  }
  int status = -1;
  ASSERT_EQ(waitpid(importer, &status, 0), importer);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(std::filesystem::exists(store::ImportJournalPath("CATEGORY.DAT")));

  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Enter);
  EXPECT_EQ(OpenInProgram(file, "Category"), 0);
  EXPECT_TRUE(reached);
  EXPECT_NE(stop_text.find("'an import into CATEGORY.DAT was stopped before it ended; it was"),
            std::string::npos)
      << stop_text;
  EXPECT_NE(stop_text.find("undone, and the file holds the 2 records it held before'"),
            std::string::npos)
      << stop_text;
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.RecordCount().value, 2);
  EXPECT_FALSE(std::filesystem::exists(store::ImportJournalPath("CATEGORY.DAT")));
}

TEST_F(OpenFiles, ARebuildThatFailsEndsTheProgramInsteadOfGoingOnWithoutKeys) {
  {
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    AddCategories(file, {"Youth"});
  }
  // Slot 1's status byte damaged, and the key file gone: the rebuild cannot read the slot.
  {
    std::fstream data("CATEGORY.DAT", std::ios::in | std::ios::out | std::ios::binary);
    unsigned char length[4] = {};
    data.seekg(12);
    data.read(reinterpret_cast<char*>(length), 4);
    uint32_t header = length[0] | length[1] << 8 | length[2] << 16 | length[3] << 24;
    data.seekp(header);
    data.put('X');
  }
  std::filesystem::remove("CATEGORY.CATEGORYK1.KEY");
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Enter);
  EXPECT_EQ(OpenInProgram(file, "Category"), control::kStopExitCode);
  EXPECT_FALSE(reached);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_NE(stop_text.find(" in Category'"), std::string::npos) << stop_text;
}

struct FatalCase {
  const char* name;
  const char* contents;  // of CATEGORY.DAT; nullptr: no file
  const char* message;
};

TEST_F(OpenFiles, AFileThatCannotBeUsedStopsAndEndsTheProgram) {
  const FatalCase cases[] = {
      {"foreign file", "This is a letter to the elders, not a data file.\n",
       "'INVALID DATA FILE in Category'"},
      {"missing and may not be created", nullptr, "'FILE NOT FOUND in Category'"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("CATEGORY.DAT");
    if (c.contents) std::ofstream("CATEGORY.DAT") << c.contents;
    store::RecordFile file("CATEGORY.DAT", CategoryDecl());
    AnswerStop(key::Enter);  // Enter continues, and the program still ends, as a failure
    CREATE_MISSING = false;
    EXPECT_EQ(OpenInProgram(file, "Category"), control::kStopExitCode);
    EXPECT_FALSE(reached);
    EXPECT_NE(stop_text.find(c.message), std::string::npos) << stop_text;
  }
}

TEST_F(OpenFiles, EscInTheStopWindowEndsTheProgramAtOnce) {
  std::ofstream("CATEGORY.DAT") << "garbage";
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Esc);
  EXPECT_EQ(OpenInProgram(file, "Category"), control::kStopExitCode);
  EXPECT_FALSE(reached);
}

TEST_F(OpenFiles, ADataFileThatCannotBeCreatedIsReported) {
  // A folder where the key file would go makes creating the file fail.
  std::filesystem::create_directory("CATEGORY.CATEGORYK1.KEY");
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Enter);
  CREATE_MISSING = true;
  OpenInProgram(file, "Category");
  // The cause in plain words, with the name in the way.
  EXPECT_NE(stop_text.find("'Can't Create Category: Name is a folder (CATEGORY.CATEGORYK1.KEY)"),
            std::string::npos)
      << stop_text;
  // The program goes on; what refuses work on the file later says why it is not open.
  EXPECT_TRUE(reached);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_NE(framework::UnopenedFileText(file).find("Category is not open: it could not be created"),
            std::string::npos)
      << framework::UnopenedFileText(file);
}

TEST_F(OpenFiles, ProgramFilesOpenAndCloseTogetherUnlessTheDebugMarkerWasThere) {
  store::RecordFile categories("CATEGORY.DAT", CategoryDecl());
  store::RecordFile tapes("TAPES.DAT", TapeDecl());
  framework::ProgramDescription program;
  program.files = {{&tapes, "Tapes"}, {&categories, "Category"}};
  framework::SetProgram(program);

  framework::MOUSE_KIT_EXCHANGE.report.debug_mode = true;
  framework::OpenProgramFiles();
  EXPECT_FALSE(framework::USE_CACHE);
  EXPECT_FALSE(tapes.IsOpen());
  EXPECT_FALSE(std::filesystem::exists("TAPES.DAT"));

  framework::MOUSE_KIT_EXCHANGE.report.debug_mode = false;
  framework::OpenProgramFiles();
  EXPECT_TRUE(tapes.IsOpen());
  EXPECT_TRUE(categories.IsOpen());
  EXPECT_EQ(store::LockWait(), 0);  // no waiting once the files are open

  framework::OpenProgramFiles(1);
  EXPECT_FALSE(tapes.IsOpen());
  EXPECT_FALSE(categories.IsOpen());
  framework::ClearProgram();
}

TEST_F(OpenFiles, AFileTheUserMayNotReadStopsWithTheFileAndTheUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::ofstream("CATEGORY.DAT") << "x";
  std::filesystem::permissions("CATEGORY.DAT", std::filesystem::perms::none);
  store::RecordFile file("CATEGORY.DAT", CategoryDecl());
  AnswerStop(key::Enter);
  EXPECT_EQ(OpenInProgram(file, "Category"), control::kStopExitCode);
  EXPECT_NE(stop_text.find("(CATEGORY.DAT, user " + framework::CurrentUserName() + ")"),
            std::string::npos)
      << stop_text;
}

}  // namespace
}  // namespace framework_test
