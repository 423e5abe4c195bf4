// The whole program on the headless terminal: the main procedure's start with Deckrun's
// description, its one screen, and the way out.
#include <gtest/gtest.h>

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
  EXPECT_EQ(d.first_screens.size(), 2u);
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

}  // namespace
}  // namespace deckrun
