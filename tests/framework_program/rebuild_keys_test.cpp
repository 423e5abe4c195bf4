#include "framework/rebuild_keys.h"

#include <map>

#include "framework/form_action.h"
#include "framework_fixture.h"
#include "platform/store/data_file.h"
#include "platform/store/os_file.h"

namespace framework_test {
namespace {

class ChildCascade : public FrameworkTest {
 protected:
  ChildCascade() : tapes("TAPES.DAT", TapeDecl()), categories("CATEGORY.DAT", CategoryDecl()) {
    // EXPECT is used here because the ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(tapes.Create().ok());
    EXPECT_TRUE(tapes.Open(store::Access::kShared).ok());
    EXPECT_TRUE(categories.Create().ok());
    EXPECT_TRUE(categories.Open(store::Access::kShared).ok());
    // Youth's tapes are spread between the others, one typed in other letter case.
    const std::pair<const char*, int> rows[] = {
        {"Youth", 30}, {"Easter", 10}, {"Youth", 10}, {"Advent", 50},
        {"youth", 20}, {"Easter", 40}, {"Youth", 60}, {"Zion", 5},
    };
    for (auto [category, date] : rows) {
      tapes.ClearRecord();
      tapes.FieldAt(0).SetLong(date);
      tapes.FieldAt(1).SetString(category);
      // Category and date together make a title that is unique on file, such as "youth20", so
      // TapesOnFile can use it as a map key and show which record changed.
      tapes.FieldAt(2).SetString(std::string(category) + std::to_string(date));
      EXPECT_TRUE(tapes.Add().ok());
    }
  }

  // The parent record as the form has it after the user's edit.
  store::Field Parent(const char* name) {
    // The buffer is filled but not added, so the category file stays empty; the next call clears
    // the buffer again.
    categories.ClearRecord();
    categories.FieldAt(0).SetString(name);
    return categories.FieldAt(0);
  }

  // Title -> category of every tape on file.
  std::map<std::string, std::string> TapesOnFile() {
    std::map<std::string, std::string> result;
    // Reading in record order from position 1 finds every tape even after the walk has moved
    // records about in the category key.
    EXPECT_TRUE(tapes.SetRecordOrder(1).ok());
    while (tapes.Next().ok()) {
      result[std::string(framework::Trimmed(tapes.FieldAt(2).GetString()))] =
          std::string(framework::Trimmed(tapes.FieldAt(1).GetString()));
    }
    return result;
  }

  store::RecordFile tapes;
  store::RecordFile categories;
};

TEST_F(ChildCascade, RenamingGivesEveryChildTheNewNameOnce) {
  for (bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "by key" : "in record order");
    std::string old_name = by_key ? "Youth" : "Young Adults";
    const char* new_name = by_key ? "Young Adults" : "Youth";
    std::vector<int> reads;
    framework::ChildWalkCounts counts = framework::WalkChildren(
        framework::kActionChange, old_name, Parent(new_name).GetString(), tapes, 1,
        by_key ? std::optional<std::size_t>(0) : std::nullopt,
        [&reads](const framework::ChildWalkCounts& c) { reads.push_back(c.read); });
    EXPECT_EQ(counts.changed, 4);
    EXPECT_EQ(counts.read, by_key ? 4 : 8);
    EXPECT_EQ(counts.failed, 0);
    for (std::size_t i = 1; i < reads.size(); ++i) EXPECT_EQ(reads[i], reads[i - 1] + 1);
    auto on_file = TapesOnFile();
    for (const char* title : {"Youth30", "Youth10", "youth20", "Youth60"}) {
      EXPECT_EQ(on_file[title], new_name) << title;
    }
    EXPECT_EQ(on_file["Easter10"], "Easter");
    EXPECT_EQ(on_file["Advent50"], "Advent");
    EXPECT_EQ(on_file["Zion5"], "Zion");
  }
}

TEST_F(ChildCascade, DeletingRemovesExactlyTheChildren) {
  framework::CascadeToChildren(framework::kActionDelete, "Youth", Parent("Youth"), tapes, 1,
                               std::optional<std::size_t>(0));
  auto on_file = TapesOnFile();
  EXPECT_EQ(on_file.size(), 4u);
  for (const auto& [title, category] : on_file) EXPECT_NE(category, "Youth") << title;
  // The progress window's last frame: 4 checked, 4 deleted.
  EXPECT_NE(terminal.ShownRow(14).find("Rebuilding Child File  Checked:  4"), std::string::npos)
      << terminal.ShownRow(14);
  EXPECT_NE(terminal.ShownRow(15).find("Deleted:  4"), std::string::npos) << terminal.ShownRow(15);
  EXPECT_FALSE(ScreenHolds("Rebuilding Child File")) << "the window closes when done";
}

TEST_F(ChildCascade, RenamingACategoryNoTapeUsesCountsWhatItRead) {
  struct Case {
    std::optional<std::size_t> key;
    const char* checked;
  };
  for (const Case& c : {Case{0, "Checked:  0"}, Case{std::nullopt, "Checked:  8"}}) {
    framework::CascadeToChildren(framework::kActionChange, "Lent", Parent("Holy Week"), tapes, 1,
                                 c.key);
    EXPECT_NE(terminal.ShownRow(14).find(c.checked), std::string::npos) << terminal.ShownRow(14);
    EXPECT_NE(terminal.ShownRow(15).find("Changed:  0"), std::string::npos)
        << terminal.ShownRow(15);
  }
}

TEST_F(ChildCascade, NothingHappensForAnAddOrAnUnchangedName) {
  const std::pair<int16_t, const char*> cases[] = {
      {framework::kActionAdd, "Young Adults"},
      {framework::kActionChange, "Youth"},
      {framework::kActionChange, "Youth   "},  // trailing blanks do not count
  };
  for (auto [action, new_name] : cases) {
    framework::CascadeToChildren(action, "Youth", Parent(new_name), tapes, 1,
                                 std::optional<std::size_t>(0));
  }
  EXPECT_EQ(terminal.cells_written(), 0) << "no progress window";
  EXPECT_EQ(TapesOnFile()["Youth30"], "Youth");
}

TEST_F(ChildCascade, RememberingTheParentKeepsItsValue) {
  std::string saved;
  framework::RememberParentKey(saved, Parent("Easter"));
  // The value is kept at the field's full width: 6 letters and 14 blanks make 20 characters.
  EXPECT_EQ(saved, "Easter" + std::string(14, ' '));
}

// A held child is waited for as the forms wait; Esc gives the wait up, and the walk stops there
// and says so rather than pass over the child.
TEST_F(ChildCascade, AChildHeldByAnotherStationIsWaitedForAndAWaitGivenUpIsReported) {
  store::RecordFile other("TAPES.DAT", TapeDecl());
  ASSERT_TRUE(other.Open(store::Access::kShared).ok());
  ASSERT_TRUE(other.Hold(0).ok());
  ASSERT_TRUE(other.Get(1).ok());  // "Youth30", the third of Youth's tapes in date order
  terminal.PushKey(key::Esc);      // taken by the wait
  terminal.PushCall(
      [this] { EXPECT_TRUE(Shows("1 child records not updated: RECORD IS ALREADY HELD")); });
  terminal.PushKey(key::Enter);
  framework::CascadeToChildren(framework::kActionChange, "Youth", Parent("Young Adults"), tapes, 1,
                               std::optional<std::size_t>(0));
  EXPECT_EQ(TapesOnFile()["Youth10"], "Young Adults");
  EXPECT_EQ(TapesOnFile()["Youth30"], "Youth");
  EXPECT_TRUE(terminal.ScriptEmpty()) << "the stop window was shown";
}

// The walk holds each record it reads until the child is rewritten, so that a change another
// station writes meanwhile cannot be overwritten; records it only looked at are let go again.
TEST_F(ChildCascade, TheWalkLeavesNoRecordHeld) {
  for (bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "by key" : "in record order");
    framework::WalkChildren(framework::kActionChange, by_key ? "Youth" : "Young Adults",
                            by_key ? "Young Adults" : "Youth", tapes, 1,
                            by_key ? std::optional<std::size_t>(0) : std::nullopt, {});
    store::RecordFile other("TAPES.DAT", TapeDecl());
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    // All eight positions are tried, since the walk in record order also reads the four tapes that
    // do not match and must let those go too.
    for (int32_t position = 1; position <= 8; ++position) {
      ASSERT_TRUE(other.Hold(0).ok());
      EXPECT_TRUE(other.Get(position).ok()) << "record " << position << " is still held";
      ASSERT_TRUE(other.Release().ok());
    }
  }
}

// A clock on which a tenth of a second passes at every look, so that every count is due.
class RushingClock : public platform::Clock {
 public:
  int64_t MonotonicMs() override { return now_ms_ += 150; }
  platform::LocalDateTime Now() override { return {}; }

 private:
  int64_t now_ms_ = 0;
};

// A terminal that notes, at every write, whether another station could read TAPES.DAT now.
class LockWatchingTerminal : public term::HeadlessBackend {
 public:
  explicit LockWatchingTerminal(const std::string& path) { EXPECT_TRUE(probe_.Open(path).ok()); }
  void WriteRun(int row, int column, const term::Cell* cells, int count) override {
    store::Result<bool> locked = probe_.LockedByOther(store::kChangeLock, store::LockKind::kShared);
    ++writes_;
    if (!locked.ok() || locked.value) ++writes_while_locked_;
    HeadlessBackend::WriteRun(row, column, cells, count);
  }
  int writes_ = 0;
  int writes_while_locked_ = 0;

 private:
  store::OsFile probe_;
};

// The walk rewrites in a change batch, which keeps other stations out while a run lasts; the
// progress window must reach the terminal only between runs, or a stalled terminal would hold
// up every station.
TEST_F(ChildCascade, TheProgressWindowIsNeverSentWhileOtherStationsAreKeptOut) {
  RushingClock rushing;
  platform::SetClock(&rushing);
  LockWatchingTerminal watching("TAPES.DAT");
  screen::AttachBackend(&watching);
  framework::CascadeToChildren(framework::kActionChange, "Youth", Parent("Young Adults"), tapes, 1,
                               std::optional<std::size_t>(0));
  screen::AttachBackend(&terminal);
  EXPECT_EQ(TapesOnFile()["Youth60"], "Young Adults");
  EXPECT_GT(watching.writes_, 4) << "the counts were shown as the walk went";
  EXPECT_EQ(watching.writes_while_locked_, 0);
}

}  // namespace
}  // namespace framework_test
