#include "framework/update_form.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "framework/required_box.h"
#include "framework/station_check.h"
#include "framework_fixture.h"
#include "platform/store/file_system.h"

namespace framework_test {
namespace {

class UpdateFormTest : public FrameworkTest {
 protected:
  // unique_ is declared before file and so already has its value when the file's declaration is
  // built from it.
  UpdateFormTest() : file("CATEGORY.DAT", CategoryDecl(unique_)) {}

  void SetUpFile(bool unique, std::initializer_list<const char*> names) {
    unique_ = unique;
    // The file is rebuilt in place because its declaration depends on unique. The object keeps its
    // address, so &file in a setup still points to it.
    file.~RecordFile();
    new (&file) store::RecordFile("CATEGORY.DAT", CategoryDecl(unique));
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    for (const char* name : names) {
      file.ClearRecord();
      file.FieldAt(0).SetString(name);
      ASSERT_TRUE(file.Add().ok());
      // Positions follow the order of names, so positions[1] is the record of the second name
      // whatever its place in the key.
      positions.push_back(file.CurrentPosition());
    }
  }

  // The category form: hidden first field, the name, the delete confirmation, the completion.
  framework::UpdateFormSetup CategoryForm() {
    framework::UpdateFormSetup setup;
    setup.window.row = 5;
    setup.window.column = 10;
    setup.window.height = 6;
    setup.window.width = 36;
    setup.window.attr = 0x4F;
    setup.window.fields = {
        screen::HiddenField(),
        screen::EntryField(4, 13, "@S20",
                           screen::BindChars(reinterpret_cast<char*>(file.Record().data()), 20)),
        screen::DisplayField(2, 4, "@S30",
                             screen::BindText(framework::MESSAGE_LINE,
                                              static_cast<int>(framework::kMessageLineWidth))),
        screen::PauseField(),
        screen::HiddenField(),
    };
    setup.record_name = "Category";
    setup.procedure_name = "CATEGORYF1";
    setup.file = &file;
    setup.key_field = 0;
    setup.first_data_field = 2;
    setup.delete_confirm_field = 4;  // after the message line, which the cursor passes over
    return setup;
  }

  void RunForm(int16_t action, int32_t position, framework::UpdateFormSetup setup) {
    if (position != 0)
      ASSERT_TRUE(file.Get(position).ok());
    else
      file.ClearRecord();
    framework::UpdateForm form(std::move(setup));
    result = form.Run(action);
  }
  void RunForm(int16_t action, int32_t position) { RunForm(action, position, CategoryForm()); }

  std::vector<std::string> NamesOnFile() {
    // A second RecordFile reads what is on file and leaves the buffer, position and hold of file
    // alone. The names come in key order, so a first record renamed to "Teens" is listed after
    // "Easter".
    store::RecordFile reader("CATEGORY.DAT", CategoryDecl(unique_));
    EXPECT_TRUE(reader.Open(store::Access::kShared).ok());
    std::vector<std::string> names;
    EXPECT_TRUE(reader.SetKeyStart(0).ok());
    while (reader.Next().ok())
      names.emplace_back(framework::Trimmed(reader.FieldAt(0).GetString()));
    return names;
  }

  // Another station changes (or deletes, with new_name nullptr) the record at position now.
  void OtherStationChanges(int32_t position, const char* new_name) {
    // The change happens when the script reaches this call: after RunForm has read the record, and
    // before the keys queued behind it are taken.
    terminal.PushCall([this, position, new_name] {
      store::RecordFile other("CATEGORY.DAT", CategoryDecl(unique_));
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Get(position).ok());
      if (new_name) {
        other.FieldAt(0).SetString(new_name);
        ASSERT_TRUE(other.Put().ok());
      } else {
        ASSERT_TRUE(other.Delete().ok());
      }
    });
  }

  void Type(const std::string& text, int end_key = key::Enter) {
    terminal.PushText(text);
    terminal.PushKey(end_key);
  }

  bool unique_ = false;
  store::RecordFile file;
  std::vector<int32_t> positions;
  framework::FormResult result{framework::kActionCancelled, -1};  // what the last form handed back
};

TEST_F(UpdateFormTest, AddWritesTheRecordAndReportsCompletion) {
  SetUpFile(false, {"Easter"});
  terminal.PushCall(
      [this] { EXPECT_EQ(framework::MESSAGE_LINE, "    Category will be Added    "); });
  Type("Youth");
  RunForm(framework::kActionAdd, 0);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter", "Youth"}));
  ASSERT_TRUE(file.Get(result.position).ok()) << "the result names the record added";
  EXPECT_EQ(framework::Trimmed(file.FieldAt(0).GetString()), "Youth");
}

TEST_F(UpdateFormTest, AFileThatIsNotOpenRefusesTheFormBeforeAnythingIsTyped) {
  SetUpFile(false, {"Easter"});
  ASSERT_TRUE(file.Close().ok());
  std::string stop;
  bool form_shown = true;
  terminal.PushCall([&] {
    for (int row = 1; row <= term::kRows; ++row) stop += terminal.ShownRow(row);
    form_shown = stop.find("Category will be Added") != std::string::npos;
  });
  terminal.PushKey(key::Enter);  // the stop window
  RunForm(framework::kActionAdd, 0);
  EXPECT_EQ(result.action, framework::kActionAdd) << "nothing written";
  EXPECT_FALSE(form_shown);
  EXPECT_NE(stop.find("is not open"), std::string::npos) << stop;
}

TEST_F(UpdateFormTest, EscLeavesWithTheActionItCameWith) {
  SetUpFile(false, {"Easter"});
  Type("Youth", key::Esc);
  RunForm(framework::kActionChange, positions[0]);
  EXPECT_EQ(result.action, framework::kActionChange);
  EXPECT_EQ(result.position, 0) << "nothing written";
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter"}));
}

TEST_F(UpdateFormTest, TheSecondStationToCompleteSeesTheFirstStationsValues) {
  SetUpFile(false, {"Youth"});
  OtherStationChanges(positions[0], "Young Adults");
  Type("Teens");
  terminal.PushCall([this] {
    EXPECT_EQ(Stripped(framework::MESSAGE_LINE), "Changed By Another Station");
    EXPECT_TRUE(Shows("  Changed By Another Station  ")) << "centred on the message line";
    EXPECT_TRUE(Shows("Young Adults")) << "the other station's value is shown";
    EXPECT_FALSE(terminal.beeps().empty());
  });
  Type("Teens");  // the user applies the change again over the new values
  framework::UpdateFormSetup setup = CategoryForm();
  std::string old_name_at_write;
  setup.after_write = [&old_name_at_write](framework::UpdateForm& form) {
    old_name_at_write = framework::Trimmed(form.old_key_value());
  };
  RunForm(framework::kActionChange, positions[0], std::move(setup));
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Teens"}));
  // The children now carry the other station's name, so that is the one to replace.
  EXPECT_EQ(old_name_at_write, "Young Adults");
}

TEST_F(UpdateFormTest, ACompletionWithoutOtherChangesWritesAtOnce) {
  SetUpFile(false, {"Youth", "Easter"});
  Type("Teens");
  RunForm(framework::kActionChange, positions[0]);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(result.position, positions[0]);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter", "Teens"}));
  EXPECT_EQ(file.HeldPosition(), 0);
}

TEST_F(UpdateFormTest, AChangeOfARecordDeletedMeanwhileIsAddedAgain) {
  SetUpFile(false, {"Youth", "Easter"});
  OtherStationChanges(positions[0], nullptr);
  Type("Teens");
  RunForm(framework::kActionChange, positions[0]);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter", "Teens"}));
  ASSERT_TRUE(file.Get(result.position).ok()) << "the result names the record added again";
  EXPECT_EQ(framework::Trimmed(file.FieldAt(0).GetString()), "Teens");
}

// The record the form shows is deleted by another station, which may then add another record
// that takes its slot. The form never takes that record for its own: a delete deletes nothing
// and says so, a change adds the user's record (as for any record deleted meanwhile) and leaves
// the other station's new one as it is.
TEST_F(UpdateFormTest, ARecordDeletedOrReplacedMeanwhileIsNeverTakenForAnother) {
  struct Case {
    const char* what;
    int16_t action;
    bool replaced;
    std::vector<std::string> names_after;
  };
  const Case cases[] = {
      {"delete, deleted", framework::kActionDelete, false, {"Easter"}},
      {"delete, replaced", framework::kActionDelete, true, {"Easter", "Food Pantry"}},
      {"change, deleted", framework::kActionChange, false, {"Easter", "Young Adults"}},
      {"change, replaced",
       framework::kActionChange,
       true,
       {"Easter", "Food Pantry", "Young Adults"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("CATEGORY.DAT");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().extension() == ".KEY") std::filesystem::remove(entry.path());
    }
    positions.clear();
    SetUpFile(false, {"Outreach Team", "Easter"});
    const int32_t shown = positions[0];
    terminal.PushCall([this, c, shown] {
      store::RecordFile other("CATEGORY.DAT", CategoryDecl(unique_));
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Get(shown).ok());
      ASSERT_TRUE(other.Delete().ok());
      if (c.replaced) {
        other.ClearRecord();
        other.FieldAt(0).SetString("Food Pantry");
        ASSERT_TRUE(other.Add().ok());
        ASSERT_EQ(other.CurrentPosition(), shown) << "the new record takes the freed slot";
      }
    });
    if (c.action == framework::kActionChange) {
      for (int i = 0; i < 20; ++i) terminal.PushKey(key::Del);
      Type("Young Adults");  // its Enter completes the form
    } else {
      terminal.PushKey(key::Enter);  // the confirmation
      terminal.PushCall([this] {
        EXPECT_NE(framework::MESSAGE_LINE.find("Deleted By Another Station"), std::string::npos)
            << framework::MESSAGE_LINE;
        EXPECT_EQ(file.HeldPosition(), 0) << "nothing stays held";
        EXPECT_EQ(framework::Trimmed(file.FieldAt(0).GetString()), "Outreach Team");
      });
      terminal.PushKey(key::Enter);  // the form then only closes
    }
    RunForm(c.action, shown);
    EXPECT_TRUE(terminal.ScriptEmpty());
    EXPECT_EQ(result.action, framework::kActionNone);
    EXPECT_EQ(NamesOnFile(), c.names_after);
    ASSERT_TRUE(file.Close().ok());
  }
}

// A before-write hook that refuses: its message, its field, the beep, and nothing written until
// the user puts it right.
TEST_F(UpdateFormTest, ABeforeWriteRefusalSaysWhyAtItsFieldAndWritesNothing) {
  SetUpFile(false, {"Easter"});
  framework::UpdateFormSetup setup = CategoryForm();
  int refusals = 0;
  setup.before_write = [this, &refusals](framework::UpdateForm& form) {
    if (framework::Trimmed(file.FieldAt(0).GetString()) != "Bad") return true;
    ++refusals;
    form.Refuse("Not that name", 2);
    return false;
  };
  Type("Bad");
  terminal.PushCall([this] {
    EXPECT_EQ(Stripped(framework::MESSAGE_LINE), "Not that name");
    EXPECT_TRUE(Shows("Not that name"));
    EXPECT_EQ(screen::CurrentField(), 2);
    EXPECT_EQ(terminal.beeps().size(), 1u);
    EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter"}));
  });
  Type("Good");
  RunForm(framework::kActionAdd, 0, std::move(setup));
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Easter", "Good"}));
}

TEST_F(UpdateFormTest, OnlyEnterOrCtrlEnterConfirmsADelete) {
  SetUpFile(false, {"Youth", "Easter"});
  terminal.PushKey('y');
  terminal.PushCall([this] {
    EXPECT_EQ(terminal.beeps().size(), 1u);
    EXPECT_EQ(NamesOnFile().size(), 2u);
  });
  terminal.PushKey(key::CtrlEnter);
  RunForm(framework::kActionDelete, positions[1]);
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(result.position, 0) << "a deleted record has no position";
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Youth"}));
}

TEST_F(UpdateFormTest, ADuplicateKeyKeepsTheFormOpenOnTheFirstDataField) {
  SetUpFile(true, {"Advent", "Easter"});
  Type("Advent");
  terminal.PushCall([this] {
    EXPECT_EQ(Stripped(framework::MESSAGE_LINE), "CREATES DUPLICATE KEY");
    EXPECT_EQ(screen::CurrentField(), 2);
    EXPECT_EQ(file.HeldPosition(), 0) << "the hold is released";
  });
  terminal.PushKey(key::Esc);
  RunForm(framework::kActionChange, positions[1]);
  EXPECT_EQ(result.action, framework::kActionChange);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Advent", "Easter"}));
}

// Another station (a process of its own) holds the record until Release, or until it goes.
class HeldByAnotherStation {
 public:
  explicit HeldByAnotherStation(int32_t position) {
    // Two pipes, one for each direction: ready_ brings the child's answer, go_ tells the child to
    // end.
    EXPECT_EQ(pipe(ready_), 0);
    EXPECT_EQ(pipe(go_), 0);
    child_ = fork();
    if (child_ == 0) {
      store::RecordFile other("CATEGORY.DAT", CategoryDecl());
      // The order matters: the file must be open before Hold, and Hold must precede the Get that
      // takes the record.
      bool held =
          other.Open(store::Access::kShared).ok() && other.Hold(0).ok() && other.Get(position).ok();
      char answer = held ? 'y' : 'n';
      (void)!write(ready_[1], &answer, 1);
      (void)!read(go_[0], &answer, 1);
      // _exit ends the child without running the exit handlers or flushing the output buffers it
      // inherited from the test process.
      _exit(0);
    }
    char answer = 0;
    // The read blocks until the child has answered, so the record is already held when the
    // constructor returns.
    EXPECT_EQ(read(ready_[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
  }
  // The other station lets the record go (its process ends).
  void Release() {
    // The destructor calls this too, so a second call does nothing. Release does not wait for the
    // child to end; the hold may last a moment longer.
    if (released_) return;
    released_ = true;
    char go = 'g';
    (void)!write(go_[1], &go, 1);
  }
  ~HeldByAnotherStation() {
    // Without the release the child would stay blocked in its read, and waitpid would not return.
    Release();
    waitpid(child_, nullptr, 0);
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
  }

 private:
  int ready_[2];
  int go_[2];
  pid_t child_ = -1;
  bool released_ = false;
};

// This station's store calls, telling when a lock was refused.
class LockRefusalWatch : public store::ForwardingFileSystem {
 public:
  explicit LockRefusalWatch(std::function<void()> refused) : refused_(std::move(refused)) {
    // From here until the destructor the store's file calls pass through this object, so it must
    // outlive the form that is being watched.
    store::SetFileSystem(this);
  }
  ~LockRefusalWatch() override { store::SetFileSystem(nullptr); }
  int Lock(int fd, int command, struct flock* lock) override {
    int rc = next().Lock(fd, command, lock);
    // A lock that someone else holds may be refused with either error, depending on the system;
    // other failures are not reported as refusals.
    if (rc != 0 && (errno == EAGAIN || errno == EACCES)) {
      // The callback may make system calls of its own, as Release does, and the store still needs
      // the errno of the refused lock.
      int saved = errno;
      refused_();
      errno = saved;
    }
    return rc;
  }

 private:
  std::function<void()> refused_;
};

// The other station lets the record go only once the form, showing that it waits, has been
// refused the hold again: the write can then only come from the form's long wait.
TEST_F(UpdateFormTest, ARecordHeldByAnotherStationIsWaitedForAndTheMessageLineSaysSo) {
  SetUpFile(false, {"Youth"});
  std::string message_while_waiting;
  bool left_still_held = false;
  terminal.SetOnFlush([&] {
    const std::string row = terminal.ShownRow(6);  // the form's message line
    if (row.find("Waiting for another station") != std::string::npos) {
      message_while_waiting = row.substr(12, 30);
    }
    // A wait that ended without the record leaves the form open: leave it, for the checks below.
    if (!left_still_held && Stripped(framework::MESSAGE_LINE) == "RECORD IS ALREADY HELD") {
      left_still_held = true;
      terminal.PushKey(key::Esc);
    }
  });
  {
    HeldByAnotherStation other(positions[0]);
    int refusals_while_waiting = 0;
    LockRefusalWatch watch([&] {
      if (!message_while_waiting.empty() && ++refusals_while_waiting == 1) other.Release();
    });
    Type("Teens");
    terminal.SetIdleWhenEmpty(true);  // the wait looks for keys: none is no hang-up
    RunForm(framework::kActionChange, positions[0]);
    EXPECT_GT(refusals_while_waiting, 0) << "the record was never refused while waiting";
  }
  terminal.SetOnFlush(nullptr);
  EXPECT_EQ(message_while_waiting, "  Waiting for another station ");
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Teens"}));
}

// After the wait for a held record (run out, or given up with Esc) the form shows why nothing was
// written, with the user's edit still there; the script then leaves the form with Esc.
class HeldRecordWaitEndTest : public UpdateFormTest {
 protected:
  void LeaveWhenRefused() {
    terminal.SetIdleWhenEmpty(true);  // the wait looks for keys: none is no hang-up
    terminal.SetOnFlush([this] {
      // Each flush comes through here, but just the first one showing this refusal queues the
      // check and the Esc.
      if (refusal_shown || Stripped(framework::MESSAGE_LINE) != "RECORD IS ALREADY HELD") return;
      refusal_shown = true;
      // Read before anything is queued below, so it tells whether keys from the test's own script
      // were still unread when the wait ended.
      keys_left_at_refusal = !terminal.ScriptEmpty();
      terminal.PushCall([this] {
        EXPECT_TRUE(Shows("Teens")) << "the user's edit is still there";
        EXPECT_EQ(screen::CurrentField(), 2);
      });
      terminal.PushKey(key::Esc);
    });
  }
  ~HeldRecordWaitEndTest() override {
    // The callback holds this object's address, and the wait is a setting shared by later tests,
    // so both are put back here.
    terminal.SetOnFlush(nullptr);
    framework::SetHeldRecordWait(framework::kHeldRecordWaitSeconds);
  }
  bool refusal_shown = false;
  bool keys_left_at_refusal = false;
};

TEST_F(HeldRecordWaitEndTest, ARecordStillHeldAfterTheWaitKeepsTheUsersEditsAndWritesNothing) {
  SetUpFile(false, {"Youth"});
  framework::SetHeldRecordWait(0.2);
  {
    HeldByAnotherStation other(positions[0]);
    Type("Teens");
    LeaveWhenRefused();
    RunForm(framework::kActionChange, positions[0]);
  }
  EXPECT_TRUE(refusal_shown);
  EXPECT_EQ(result.action, framework::kActionChange);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Youth"}));
}

TEST_F(HeldRecordWaitEndTest, EscGivesUpTheWaitForAHeldRecord) {
  SetUpFile(false, {"Youth"});
  // Long enough that only Esc can end the wait before the holder lets go (at the end).
  framework::SetHeldRecordWait(60);
  {
    HeldByAnotherStation other(positions[0]);
    Type("Teens");
    terminal.PushKey(key::Esc);  // taken by the wait, not by the form
    LeaveWhenRefused();
    RunForm(framework::kActionChange, positions[0]);
  }
  EXPECT_TRUE(refusal_shown);
  EXPECT_FALSE(keys_left_at_refusal) << "the wait ran out instead of ending at the Esc";
  EXPECT_EQ(result.action, framework::kActionChange);
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Youth"}));
}

// A form of three data fields whose checks are recorded, the middle one required.
class RunThroughTest : public UpdateFormTest {
 protected:
  framework::UpdateFormSetup ThreeFieldForm() {
    framework::UpdateFormSetup setup = CategoryForm();
    setup.window.height = 10;
    setup.window.fields = {
        screen::HiddenField(),
        screen::EntryField(2, 3, "@S5", screen::BindText(first, 5)),
        screen::EntryField(3, 3, "@S5", screen::BindText(second, 5)),
        screen::EntryField(4, 3, "@S5", screen::BindText(third, 5)),
        screen::HiddenField(),
    };
    setup.delete_confirm_field = 0;
    setup.field_completed = [this](framework::UpdateForm&, int field, int key) {
      checked.push_back(field);
      keys.push_back(key);
      if (field == 3) framework::ShowRequiredBox(std::string(1, '\x03'));
    };
    return setup;
  }
  std::string first = "     ", second = "     ", third = "     ";
  std::vector<int> checked;
  std::vector<int> keys;  // the key each check was told ended its field
};

TEST_F(RunThroughTest, CtrlEnterRunsEveryRemainingFieldsCheckBeforeWriting) {
  SetUpFile(false, {});
  second = "abc  ";
  terminal.PushKey(key::CtrlEnter);  // on the first data field
  RunForm(framework::kActionAdd, 0, ThreeFieldForm());
  EXPECT_EQ(checked, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(keys, (std::vector<int>{key::CtrlEnter, key::Enter, key::Enter}));
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(file.RecordCount().value, 1);
}

TEST_F(RunThroughTest, ARequiredFieldStopsTheRunAndKeepsTheCursor) {
  SetUpFile(false, {});
  terminal.PushKey(key::CtrlEnter);
  terminal.PushCall([this] {
    EXPECT_TRUE(Shows("This field is Required.   You must enter"));
    // Beside the field (screen row 7, column 12): one row below and one column right of it.
    EXPECT_EQ(screen::Current().Text(9, 15, 23), "This field is Required.");
  });
  terminal.PushKey(key::Enter);  // closes the box
  terminal.PushCall([this] {
    EXPECT_FALSE(Shows("This field is Required."));
    EXPECT_EQ(screen::CurrentField(), 3);
  });
  Type("xyz");  // now the field has a value; the user goes on by hand
  terminal.PushKey(key::Enter);
  RunForm(framework::kActionAdd, 0, ThreeFieldForm());
  EXPECT_EQ(checked, (std::vector<int>{2, 3, 3, 4}));
  EXPECT_EQ(result.action, framework::kActionNone);
}

// A check that turns the form down from a later field sends the cursor back with its message,
// and a Ctrl-Enter run stops there instead of running on through the fields again.
TEST_F(RunThroughTest, AHookRefusalStopsTheRunAtItsFieldWithItsMessage) {
  SetUpFile(false, {});
  first = third = "abc  ";
  framework::UpdateFormSetup setup = ThreeFieldForm();
  setup.field_completed = [this](framework::UpdateForm& form, int field, int) {
    checked.push_back(field);
    // The last field (4) wants the middle one (3, `second`) filled first.
    if (field == 4 && framework::Trimmed(second).empty()) form.Refuse("Second one first", 3);
  };
  terminal.PushKey(key::CtrlEnter);
  terminal.PushCall([this] {
    EXPECT_EQ(screen::CurrentField(), 3);
    EXPECT_EQ(Stripped(framework::MESSAGE_LINE), "Second one first");
    EXPECT_EQ(terminal.beeps().size(), 1u);
    EXPECT_EQ(file.RecordCount().value, 0);
  });
  Type("x");
  terminal.PushKey(key::CtrlEnter);
  RunForm(framework::kActionAdd, 0, std::move(setup));
  EXPECT_EQ(checked, (std::vector<int>{2, 3, 4, 3, 4}));
  EXPECT_EQ(result.action, framework::kActionNone);
  EXPECT_EQ(file.RecordCount().value, 1);
}

TEST_F(RunThroughTest, RequiredAsksOnlyWhenLeavingTheFieldForward) {
  SetUpFile(false, {});
  terminal.PushKey(key::Enter);     // field 2
  terminal.PushKey(key::ShiftTab);  // field 3 left backward: no box
  terminal.PushCall([this] { EXPECT_EQ(screen::CurrentField(), 2); });
  terminal.PushKey(key::Enter);  // field 2 again
  terminal.PushKey(key::Tab);    // field 3 left forward, blank: the box
  terminal.PushCall([this] { EXPECT_TRUE(Shows("a valid response to complete this screen.")); });
  terminal.PushKey(key::Esc);
  terminal.PushKey(key::Esc);  // leaves the form
  RunForm(framework::kActionAdd, 0, ThreeFieldForm());
  EXPECT_EQ(result.action, framework::kActionAdd);
  EXPECT_EQ(file.RecordCount().value, 0);
}

}  // namespace
}  // namespace framework_test

namespace framework_test {
namespace {

TEST_F(UpdateFormTest, GlobalHotWordsRunWithTheActionKeptAndOthersChirp) {
  SetUpFile(false, {"Youth"});
  int calendars = 0;
  framework::ProgramDescription program;
  program.hot_words = {{"F9_KEY", [&] {
                          ++calendars;
                          // A handler may use the message line.
                          framework::SetText(framework::MESSAGE_LINE, "Calendar",
                                             framework::kMessageLineWidth);
                        }}};
  framework::SetProgram(program);
  auto click_word = [this](const char* word) {
    terminal.PushWait(1);
    terminal.PushCall([word] {
      framework::MOUSE_KIT_EXCHANGE.report.hot_word = word;
      input::StuffKey(key::PseudoHotWord);
    });
    terminal.PushWait(1);
  };
  click_word("F9_KEY");
  terminal.PushCall([&] {
    EXPECT_EQ(calendars, 1);
    EXPECT_TRUE(terminal.beeps().empty());
  });
  click_word("SOMETHING");
  terminal.PushCall([&] {
    EXPECT_EQ(terminal.beeps().size(), 1u) << "the chirp";
    EXPECT_EQ(framework::MESSAGE_LINE, "   Category will be Changed   ") << "the form's own action";
  });
  Type("Teens");
  RunForm(framework::kActionChange, positions[0]);
  framework::ClearProgram();
  EXPECT_EQ(result.action, framework::kActionNone) << "the form's own action was kept";
  EXPECT_EQ(NamesOnFile(), (std::vector<std::string>{"Teens"}));
}

}  // namespace
}  // namespace framework_test
