// The whole program on the headless terminal: the main procedure's start with Deckrun's
// description, its one screen, and the way out.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "deckrun/deckrun_program.h"
#include "deckrun_screen_fixture.h"
#include "framework/cascade_intent.h"
#include "framework/form_action.h"
#include "framework/globals.h"
#include "platform/control/stop_window.h"
#include "platform/keys/keycodes.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;

class ProgramTest : public DeckrunScreenTest {
 protected:
  ProgramTest() { EXPECT_TRUE(RWSETUP.Close().ok()); }
};

// The start opens RwSetup and names it so when it is not a definitions file.
TEST_F(ProgramTest, AForeignDefinitionsFileStopsTheStartNamingTheFile) {
  RemoveDefinitionsFile();
  folder.Write("RWSETUP.DAT", "This is the choir rota, not a data file.\n");
  bool named = false;
  At([&] { named = ScreenShows("INVALID DATA FILE in RwSetup"); });
  Keys({key::Esc});
  EXPECT_EQ(DeckrunMain(), control::kStopExitCode);
  EXPECT_TRUE(named);
}

TEST_F(ProgramTest, LeftAloneTheReportTableBlanksUnderTheCompanyName) {
  bool blanked = false, back = false;
  terminal.PushWait(200);
  terminal.PushWait(301 * 1000);  // five minutes: the screen goes blank
  terminal.PushWait(3500);        // and the moving box comes
  At([&] {
    blanked = ScreenShows("Ostrane Company") && ScreenShows("Press any Key or Mouse Button") &&
              !ScreenShows("Report Menu");
  });
  Keys({'x'});  // wakes the screen and goes no further
  terminal.PushWait(200);
  At([&] { back = ScreenShows("Report Menu"); });
  Keys({key::Esc});
  EXPECT_EQ(DeckrunMain(), 0);
  EXPECT_TRUE(blanked);
  EXPECT_TRUE(back);
}

TEST_F(ProgramTest, StartsOnTheReportTableAndEscOnAFormLeavesOnlyTheForm) {
  {
    RwSetupFile setup;
    ASSERT_TRUE(setup.Open(store::Access::kShared).ok());
    setup.ClearRecord();
    setup.REPDESC = "Deposit";
    ASSERT_TRUE(setup.Add().ok());
  }
  bool table = false, form = false, back = false;
  terminal.PushWait(200);  // the start-up is done and the table waits
  At([&] { table = ScreenShows("Report Menu") && ScreenShows("Deposit"); });
  Keys({key::Enter});
  terminal.PushWait(200);
  At([&] { form = ScreenShows(" Report Definition Entry Form "); });
  Keys({key::Esc});
  terminal.PushWait(200);
  At([&] { back = !ScreenShows(" Report Definition Entry Form ") && ScreenShows("Report Menu"); });
  Keys({key::Esc});
  control::SetHelpFile("OTHER.HLP");  // the start names its own
  EXPECT_EQ(DeckrunMain(), 0);
  EXPECT_TRUE(table);
  EXPECT_TRUE(form);
  EXPECT_TRUE(back);
  EXPECT_EQ(control::HelpFileName(), "DECKRUNG.HLP");
}

// Deckrun shares the working folder with Sermora: a category delete whose station died before
// the tapes followed is finished by Deckrun's start as well, through the files' own declarations.
TEST_F(ProgramTest, TheStartFinishesACascadeAnotherStationLeftUnfinished) {
  store::FileDecl categories_decl;
  categories_decl.prefix = "CAT";
  categories_decl.record_length = 20;
  categories_decl.fields = {store::StringField("CATEGORY", 0, 20)};
  categories_decl.keys = {store::KeyDecl{"CATEGORYK1", {"CATEGORY"}}};
  store::FileDecl tapes_decl;
  tapes_decl.prefix = "TAP";
  tapes_decl.record_length = 24;
  tapes_decl.fields = {store::LongField("DATE", 0), store::StringField("CATEGORY", 4, 20)};
  tapes_decl.keys = {store::KeyDecl{"CATEGORYK1", {"CATEGORY", "DATE"}}};
  {
    store::RecordFile categories("CATEGORY.DAT", categories_decl);
    store::RecordFile tapes("TAPES.DAT", tapes_decl);
    ASSERT_TRUE(categories.Create().ok() && categories.Open(store::Access::kShared).ok());
    ASSERT_TRUE(tapes.Create().ok() && tapes.Open(store::Access::kShared).ok());
    categories.FieldAt(0).SetString("Lent");
    ASSERT_TRUE(categories.Add().ok());
    for (const char* name : {"Lent", "Advent", "LENT"}) {
      tapes.ClearRecord();
      tapes.FieldAt(1).SetString(name);
      ASSERT_TRUE(tapes.Add().ok());
    }
    // The station that died: intent on disk and category deleted, its tapes still there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      framework::CascadeIntent intent{framework::kActionDelete, "CATEGORY.DAT", "CATEGORYK1",
                                      "CATEGORY", 1, "TAPES.DAT", "CATEGORYK1", "CATEGORY",
                                      "Lent", ""};
      store::Status error;
      auto recorded = framework::CascadeIntentFile::Record(".", intent, error);
      _exit(recorded && categories.Get(1).ok() && categories.Delete().ok() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  terminal.PushWait(200);
  Keys({key::Esc});
  EXPECT_EQ(DeckrunMain(), 0);
  store::RecordFile tapes("TAPES.DAT", tapes_decl);
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  std::vector<std::string> left;
  ASSERT_TRUE(tapes.SetRecordOrder(1).ok());
  while (tapes.Next().ok()) left.emplace_back(framework::Trimmed(tapes.FieldAt(1).GetString()));
  EXPECT_EQ(left, std::vector<std::string>{"Advent"});
}

TEST_F(ProgramTest, TheReportTableLeftAloneOpensNothingByItself) {
  // The table waits on its locator, a display field: the idle loop must not take that step for a
  // move of the mouse to another field and open the change form.
  struct Case {
    const char* name;
    std::vector<std::string> reports;
    std::string typed;  // into the locator before the table is left alone
  };
  const std::vector<Case> cases = {
      {"an empty file", {}, ""},
      {"two reports", {"Attendance", "Deposit"}, ""},
      {"a name typed into the locator", {"Attendance", "Deposit"}, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDefinitionsFile();
    if (!c.reports.empty()) {
      RwSetupFile setup;
      ASSERT_TRUE(setup.Create().ok());
      ASSERT_TRUE(setup.Open(store::Access::kShared).ok());
      for (const std::string& name : c.reports) {
        setup.ClearRecord();
        setup.REPDESC = name;
        ASSERT_TRUE(setup.Add().ok());
      }
    }
    framework::ResetGlobals();
    terminal.PushText(c.typed);
    std::vector<std::string> seen;
    for (int second = 0; second < 3; ++second) {
      terminal.PushWait(1000);  // the idle loop runs its once-a-second work meanwhile
      At([&] {
        screen::OpenForm* top = screen::OpenForm::Top();
        seen.push_back(ScreenShows(" Report Definition Entry Form ") ? "form"
                       : top == nullptr                              ? "nothing"
                       : ScreenShows("Report Menu")                  ? "table"
                                                                     : "other");
      });
    }
    Keys({key::Esc});
    EXPECT_EQ(DeckrunMain(), 0);
    EXPECT_TRUE(terminal.ScriptEmpty());
    EXPECT_EQ(seen, (std::vector<std::string>{"table", "table", "table"}));
    RwSetupFile after;
    ASSERT_TRUE(after.Open(store::Access::kShared).ok());
    EXPECT_EQ(after.RecordCount().value, static_cast<int64_t>(c.reports.size()));
  }
}

}  // namespace
}  // namespace deckrun
