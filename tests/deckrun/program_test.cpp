// The whole program on the headless terminal: the main procedure's start with Deckrun's
// description, its one screen, and the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deckrun/deckrun_program.h"
#include "deckrun_screen_fixture.h"
#include "platform/input/keycodes.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;

class ProgramTest : public DeckrunScreenTest {
 protected:
  ProgramTest() { RWSETUP.Close(); }
};

TEST_F(ProgramTest, DescriptionIsDeckrunsColumnOfTheDifferences) {
  const framework::ProgramDescription& d = DeckrunDescription();
  EXPECT_EQ(d.main_procedure_name, "DECKRUNG");
  EXPECT_EQ(d.help_file, "DECKRUNG.HLP");
  EXPECT_FALSE(d.keep_screen_on_reset);
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_EQ(d.files[0].file, &RWSETUP);
  EXPECT_EQ(d.files[0].title, "RwSetup");
  EXPECT_TRUE(d.hot_words.empty());
  EXPECT_EQ(d.blanker_title, "Ostrane Company");
  EXPECT_EQ(d.first_screens.size(), 1u);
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
  EXPECT_EQ(DECKRUNG(), 0);
  EXPECT_TRUE(table);
  EXPECT_TRUE(form);
  EXPECT_TRUE(back);
  EXPECT_EQ(control::HelpFileName(), "DECKRUNG.HLP");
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
    EXPECT_EQ(DECKRUNG(), 0);
    EXPECT_TRUE(terminal.ScriptEmpty());
    EXPECT_EQ(seen, (std::vector<std::string>{"table", "table", "table"}));
    EXPECT_EQ(framework::REQACTION, framework::kActionNone);
    RwSetupFile after;
    ASSERT_TRUE(after.Open(store::Access::kShared).ok());
    EXPECT_EQ(after.RecordCount().value, static_cast<int64_t>(c.reports.size()));
  }
}

}  // namespace
}  // namespace deckrun
