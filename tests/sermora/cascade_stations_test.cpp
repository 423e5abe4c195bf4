// A category rename and the tapes other stations write at the same moment, each station its own
// process, met at a barrier (pipes) instead of after a pause: no tape is left under a name that
// no longer exists, and a tape another station holds is waited for, not passed over.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "another_station.h"
#include "form_fixture.h"
#include "framework/child_cascade.h"
#include "framework/form_action.h"
#include "framework/station_check.h"
#include "platform/store/data_file.h"
#include "platform/store/file_system.h"
#include "sermora/category_tape_count.h"
#include "sermora/screens.h"

namespace sermora_test {
namespace {

using sermora::CATEGORY;
using sermora::TAPES;

void Send(int fd, char c) { ASSERT_EQ(write(fd, &c, 1), 1); }
char Receive(int fd) {
  char c = 0;
  while (read(fd, &c, 1) < 0 && errno == EINTR) {
  }
  return c;
}

// Calls note(path, lock, refused) at every lock of a record file, before it is taken (refused
// false) and after it was refused (refused true).
class LockWatch : public store::ForwardingFileSystem {
 public:
  using Note = std::function<void(const std::string& path, const struct flock& lock, bool refused)>;
  explicit LockWatch(Note note) : note_(std::move(note)) { store::SetFileSystem(this); }
  ~LockWatch() override { store::SetFileSystem(nullptr); }
  int Lock(int fd, int command, struct flock* lock) override {
    // By the file's name, whenever it was opened.
    char target[4096];
    const ssize_t n =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    const std::string path =
        n > 0 ? std::filesystem::path(std::string(target, size_t(n))).filename().string() : "";
    note_(path, *lock, false);
    const int rc = next().Lock(fd, command, lock);
    if (rc != 0 && (errno == EAGAIN || errno == EACCES)) {
      const int saved = errno;
      note_(path, *lock, true);
      errno = saved;
    }
    return rc;
  }

 private:
  Note note_;
};

bool IsHold(const struct flock& lock) {
  return lock.l_type == F_WRLCK && uint64_t(lock.l_start) >= store::HoldLock(0);
}

int IntentFilesLeft() {
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() == ".CASCADE") ++left;
  }
  return left;
}

// As another station's category form does before it writes Alpha renamed to Beta: reads Alpha,
// and the station check holds it for the write. The forked station ends (3, 4) when it cannot.
store::RecordIdentity HoldAlphaRenamedToBeta(sermora::CategoryFile& categories) {
  categories.CATEGORY = "Alpha";
  if (!categories.GetByKey(sermora::CategoryFile::CATEGORYK1).ok()) _exit(3);
  std::vector<uint8_t> shown(categories.Record().begin(), categories.Record().end());
  const store::RecordIdentity record = categories.CurrentIdentity();
  categories.CATEGORY = "Beta";
  if (framework::CheckChangedByAnotherStation(categories, record, framework::kActionChange, shown)
          .outcome != framework::StationCheck::kWrite)
    _exit(4);
  return record;
}

class CascadeStationsTest : public SermoraFormTest {
 protected:
  // Another process holds the tape at position (as a station does while it saves it) until
  // the test writes to release[1]; held and release are the pipes between them.
  pid_t HoldTapeInAnotherStation(int32_t position, int held[2], int release[2]) {
    EXPECT_EQ(pipe(held), 0);
    EXPECT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    EXPECT_GE(holder, 0);
    if (holder == 0) {
      sermora::TapesFile tapes;
      if (!tapes.Open(store::Access::kShared).ok() || !tapes.Hold(0).ok() ||
          !tapes.Get(position).ok())
        _exit(2);
      Send(held[1], 'h');
      Receive(release[0]);
      _exit(tapes.Release().ok() ? 0 : 3);
    }
    EXPECT_EQ(Receive(held[0]), 'h');
    return holder;
  }
  // The tape form's keys for a new tape under category, up to its completion.
  void TypeNewTapeUnder(const std::string& category) {
    Type("New Tape");
    Keys({key::Enter});
    Type("Speaker");
    Keys({key::Enter});
    Type("010593");
    Keys({key::Enter, key::Enter, key::Enter});
    Type(category);
  }
  // The category form renames from to to; the keys after it leave the form.
  void RenameInTheForm(const std::string& from, const std::string& to,
                       const std::function<void()>& keys_after = {}) {
    for (int i = 0; i < 20; ++i) Keys({key::Del});
    Type(to);
    Keys({key::Enter});
    if (keys_after) keys_after();
    CATEGORY.ClearRecord();
    CATEGORY.CATEGORY = from;
    ASSERT_TRUE(CATEGORY.GetByKey(sermora::CategoryFile::CATEGORYK1).ok());
    (void)sermora::CategoryForm(framework::kActionChange);  // callers check what is on file
  }
};

// The tape form adds a tape under Alpha while another station renames Alpha to Beta: the other
// station starts its rename when this one is about to write the tape, and this one writes it
// once the other has either finished or been refused the category's record. Before the tape's
// write held its category, the tape landed under Alpha after the rename's walk had passed.
TEST_F(CascadeStationsTest, ATapeWrittenAsItsCategoryIsRenamedFollowsTheRename) {
  AddCategory("Alpha");
  AddTape("Old Tape", "Alpha", 100);
  int go[2], back[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(back), 0);
  const pid_t renamer = fork();
  ASSERT_GE(renamer, 0);
  if (renamer == 0) {
    terminal.SetIdleWhenEmpty(true);  // a wait looks for keys: none is no hang-up
    sermora::CategoryFile categories;
    sermora::TapesFile tapes;
    if (!categories.Open(store::Access::kShared).ok() || !tapes.Open(store::Access::kShared).ok())
      _exit(2);
    Receive(go[0]);
    bool told = false;
    LockWatch watch([&](const std::string& path, const struct flock& lock, bool refused) {
      if (refused && !told && path == "CATEGORY.DAT" && IsHold(lock)) {
        told = true;
        Send(back[1], 'r');  // refused the category: the tape station may write now
      }
    });
    const store::RecordIdentity record = HoldAlphaRenamedToBeta(categories);
    framework::ChildCascade children = sermora::CategoryTapes();
    children.child_file = &tapes;  // this station's own open of the tapes
    const store::Status renamed = framework::WriteParentWithCascade(
        {categories, 0, "Category"}, children,
        {framework::kActionChange, "Alpha", record.position, [&] { return categories.Put(); }});
    if (!told) Send(back[1], 'd');
    _exit(renamed.ok() ? 0 : 5);
  }
  bool met = false;
  framework::FormResult added{framework::kActionCancelled, -1};
  {
    LockWatch watch([&](const std::string& path, const struct flock& lock, bool refused) {
      // The tape's write takes the change lock of TAPES.DAT: the other station goes first.
      if (!refused && !met && path == "TAPES.DAT" && lock.l_type == F_WRLCK &&
          uint64_t(lock.l_start) == store::kChangeLock) {
        met = true;
        Send(go[1], 'g');
        Receive(back[0]);
      }
    });
    TypeNewTapeUnder("Alpha");
    Keys({key::CtrlEnter, key::Esc, key::Esc});
    TAPES.ClearRecord();
    added = sermora::TapeForm(framework::kActionAdd);
  }
  EXPECT_TRUE(met) << "the tape was never written";
  EXPECT_EQ(added.action, framework::kActionNone) << "the tape form did not write the tape";
  int status = 0;
  ASSERT_EQ(waitpid(renamer, &status, 0), renamer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {go[0], go[1], back[0], back[1]}) close(fd);
  EXPECT_EQ(TapesByCategory(), (std::vector<std::string>{"Old Tape/Beta", "New Tape/Beta"}));
  EXPECT_EQ(IntentFilesLeft(), 0);
}

// The other way round: the other station holds Alpha (its rename is under way) when the tape's
// write asks for the category's record, and renames it to Beta while the tape station waits for
// it. The record the wait then gets is Beta: the tape is not written under Alpha, which is gone.
TEST_F(CascadeStationsTest, ATapeWhoseCategoryWasRenamedWhileItWaitedIsNotWritten) {
  AddCategory("Alpha");
  int held[2], go[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t renamer = fork();
  ASSERT_GE(renamer, 0);
  if (renamer == 0) {
    sermora::CategoryFile categories;
    if (!categories.Open(store::Access::kShared).ok()) _exit(2);
    (void)HoldAlphaRenamedToBeta(categories);
    Send(held[1], 'h');
    Receive(go[0]);
    _exit(categories.Put().ok() ? 0 : 5);  // the write lets the hold go
  }
  ASSERT_EQ(Receive(held[0]), 'h');
  {
    bool told = false;
    LockWatch watch([&](const std::string& path, const struct flock& lock, bool refused) {
      // Refused the category's record: the other station writes its rename now.
      if (refused && !told && path == "CATEGORY.DAT" && IsHold(lock)) {
        told = true;
        Send(go[1], 'g');
      }
    });
    TypeNewTapeUnder("Alpha");
    Keys({key::CtrlEnter, key::Esc, key::Esc, key::Esc});
    TAPES.ClearRecord();
    terminal.SetIdleWhenEmpty(true);
    EXPECT_EQ(sermora::TapeForm(framework::kActionAdd).action, framework::kActionAdd)
        << "nothing written";
    if (!told) Send(go[1], 'g');
  }
  int status = 0;
  ASSERT_EQ(waitpid(renamer, &status, 0), renamer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {held[0], held[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(TapesByCategory(), std::vector<std::string>{}) << "no tape under a category gone";
}

// Another station holds one of the category's tapes (as it does while it saves one): the rename
// waits for it with the forms' message, and once it is let go every tape has the new name.
TEST_F(CascadeStationsTest, ARenameWaitsForATapeAnotherStationHolds) {
  AddCategory("Sunday Morning");
  for (int i = 0; i < 5; ++i) AddTape("Tape " + std::to_string(i), "Sunday Morning", 100 + i);
  int held[2], release[2];
  const pid_t holder = HoldTapeInAnotherStation(3, held, release);
  bool waiting_shown = false, released = false;
  terminal.SetOnFlush([&] {
    if (framework::MESSAGE_LINE.find("Waiting for another station") != std::string::npos) {
      waiting_shown = true;
    }
  });
  {
    // Let go only once the form, showing that it waits, has been refused the tape again.
    LockWatch watch([&](const std::string& path, const struct flock& lock, bool refused) {
      if (refused && waiting_shown && !released && path == "TAPES.DAT" && IsHold(lock)) {
        released = true;
        Send(release[1], 'g');
      }
    });
    terminal.SetIdleWhenEmpty(true);  // the wait looks for keys: none is no hang-up
    // Keys only once the tapes are done: the wait takes an Esc as giving up.
    framework::SetCascadeStepHook([this](std::string_view step) {
      if (step == "done") Keys({key::Esc, key::Esc});
    });
    RenameInTheForm("Sunday Morning", "Sunday AM");
    framework::SetCascadeStepHook({});
  }
  terminal.SetOnFlush(nullptr);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
  EXPECT_TRUE(waiting_shown);
  EXPECT_TRUE(released) << "the tape was never asked for again while the form waited";
  EXPECT_FALSE(ScreenShows("Program Stop"));
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) expected.push_back("Tape " + std::to_string(i) + "/Sunday AM");
  EXPECT_EQ(TapesByCategory(), expected);
  EXPECT_EQ(IntentFilesLeft(), 0);
}

// The user gives the wait up with Esc: the window says that the rest follow at the next start,
// the intent stays, and the next opening of the files finishes the rename.
TEST_F(CascadeStationsTest, AWaitGivenUpLeavesTheRestToTheNextStart) {
  AddCategory("Sunday Morning");
  for (int i = 0; i < 5; ++i) AddTape("Tape " + std::to_string(i), "Sunday Morning", 100 + i);
  int held[2], release[2];
  const pid_t holder = HoldTapeInAnotherStation(3, held, release);
  bool told = false;
  RenameInTheForm("Sunday Morning", "Sunday AM", [&] {
    Keys({key::Esc});  // taken by the wait
    Check([&] { told = ScreenShows("tapes: the rest are changed"); });
    Keys({key::Enter, key::Esc, key::Esc});
  });
  EXPECT_TRUE(told) << ScreenText();
  EXPECT_FALSE(ScreenShows("Program Stop"));
  EXPECT_EQ(IntentFilesLeft(), 1);
  const std::vector<std::string> tapes = TapesByCategory();
  EXPECT_EQ(std::count(tapes.begin(), tapes.end(), "Tape 2/Sunday Morning"), 1);

  Send(release[1], 'g');
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
  EXPECT_EQ(framework::FinishInterruptedCascades({&sermora::TAPES, &sermora::CATEGORY}), 1);
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) expected.push_back("Tape " + std::to_string(i) + "/Sunday AM");
  EXPECT_EQ(TapesByCategory(), expected);
  EXPECT_EQ(IntentFilesLeft(), 0);
}

}  // namespace
}  // namespace sermora_test
