// Adding, copying, changing and deleting tapes on Sermora's main screen, by keyboard and by
// mouse, with the category check of the tape form; what is stored is read back from the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

// Where the tape form's fields and the label preview sit on the screen.
constexpr int kTitleRow = 7, kSpeakerRow = 8, kCategoryRow = 14, kCategoryColumn = 44;
constexpr int kPreviewColumn = 42, kPreviewWidth = 35;

std::string Csv(long date, const std::string& rest) { return std::to_string(date) + "," + rest; }

class E2eTapeEntry : public EndToEnd {
 protected:
  // The label preview's title line, as the main screen shows it.
  static std::string PreviewTitle(const TmuxTerminal& session) {
    return session.TextAt(kTitleRow, kPreviewColumn, kPreviewWidth);
  }
};

TEST_F(E2eTapeEntry, FirstTapeAndItsNewCategoryByKeyboard) {
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  ASSERT_TRUE(AnswerPrompts(*session, {{"Enter the label's title", "Easter Sunrise"},
                                       {"Enter the speaker's name", "Jones"},
                                       {"Enter the service date", "040593"},
                                       {"Enter the tape number in a set", "1"},
                                       {"Enter the total tapes in a set", "2"},
                                       {"Enter the label's category", "Youth"}}));

  // No such category yet: the category table opens to choose one, and it is empty.
  ASSERT_TRUE(session->WaitFor("Select")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Category will be Added")) << session->Describe();
  session->Type("Youth");
  session->Key("Enter");
  // Back in the table with the new category: Enter chooses it for the tape.
  ASSERT_TRUE(session->WaitForGone("Category will be Added")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the service time ##:##xx")) << session->Describe();
  EXPECT_EQ(session->TextAt(kCategoryRow, kCategoryColumn, 5), "Youth") << session->Describe();
  session->Type("7:00pm");
  session->Key("Enter");

  // The form has closed; the table and the preview show the new tape.
  ASSERT_TRUE(session->WaitFor("Jones  4/05/93, 7:00pm")) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Label will be")) << session->Describe();
  EXPECT_EQ(session->TextAt(7, 2, 16), "  4/05/93  7:00p") << session->Describe();
  EXPECT_EQ(PreviewTitle(*session), "           Easter Sunrise          ");
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            std::vector<std::string>{
                Csv(DayNumber(1993, 4, 5), "7:00pm,Jones,Easter Sunrise,Youth,1,2")});
  EXPECT_EQ(ExportRows("CATEGORY.DAT"), std::vector<std::string>{"Youth"});
}

TEST_F(E2eTapeEntry, CategoryAndTapeByMouseOnMenuWordsAndButtons) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "Youth", "", ""}});
  SeedCategories({"Youth"});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Watch Night")) << session->Describe();

  // "caTegory" on the menu bar, then the "  Add   " button of the category table.
  session->Click(1, 25);
  ASSERT_TRUE(session->WaitFor("Change    Delete")) << session->Describe();
  ASSERT_TRUE(session->ClickOn("Add", 2)) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Category will be Added")) << session->Describe();
  session->Type("Special Events");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Category will be Added")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Special Events")) << session->Describe();
  // "  Exit  " closes the table.
  ASSERT_TRUE(session->ClickOn("Exit", 2)) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Change    Delete")) << session->Describe();
  EXPECT_EQ(ExportRows("CATEGORY.DAT", "CATEGORYK1"),
            (std::vector<std::string>{"Special Events", "Youth"}));

  // "Add" on the menu bar opens the tape form; a click on the category field moves there.
  session->Click(1, 3);
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  session->Type("Fall Retreat");
  session->Click(kCategoryRow, kCategoryColumn + 2);
  ASSERT_TRUE(session->WaitFor("Enter the label's category")) << session->Describe();
  session->Type("special events");  // another letter case is the same category
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the service time")) << session->Describe();
  session->Type("10:30am");
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Fall Retreat")) << session->Describe();
  std::vector<std::string> tapes = ExportRows("TAPES.DAT");
  ASSERT_EQ(tapes.size(), 2u) << Export("TAPES.DAT");
  EXPECT_EQ(tapes[1], "0,10:30am,,Fall Retreat,special events,,");
}

TEST_F(E2eTapeEntry, KeypadStarCopiesTheHighlightedTapeIntoANewOne) {
  CreateSermoraFiles();
  SeedCategories({"Youth"});
  SeedTapes({{DayNumber(1994, 3, 6), "9:00am", "Smith", "Lenten Series", "Youth", "1", "4"}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Lenten Series")) << session->Describe();
  session->Key("KP*");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  // The form starts with the copied values.
  EXPECT_EQ(session->TextAt(kTitleRow, kPreviewColumn, 13), "Lenten Series") << session->Describe();
  EXPECT_EQ(session->TextAt(kSpeakerRow, kPreviewColumn, 5), "Smith");
  // The next tape of the set: move to the set number and type 2 over the 1.
  session->Keys({"Down", "Down", "Down"});
  ASSERT_TRUE(session->WaitFor("Enter the tape number in a set")) << session->Describe();
  session->Type("2");
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ExportRows("TAPES.DAT").size() == 2; }))
      << Export("TAPES.DAT");
  long date = DayNumber(1994, 3, 6);
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            (std::vector<std::string>{Csv(date, "9:00am,Smith,Lenten Series,Youth,1,4"),
                                      Csv(date, "9:00am,Smith,Lenten Series,Youth,2,4")}));
}

TEST_F(E2eTapeEntry, ChangeAndDeleteTheHighlightedTape) {
  CreateSermoraFiles();
  SeedCategories({"Youth"});
  SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "Youth", "", ""},
             {DayNumber(1993, 4, 11), "6:30am", "Brown", "Easter Sunrise", "Youth", "", ""}});
  auto session = StartSermora();
  // The table opens on the newest tape.
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Label will be Changed")) << session->Describe();
  session->Key("End");
  session->Type(" Service");
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Label will be Changed")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise Service")) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            (std::vector<std::string>{
                Csv(DayNumber(1993, 1, 5), "7:00pm,Jones,Watch Night,Youth,,"),
                Csv(DayNumber(1993, 4, 11), "6:30am,Brown,Easter Sunrise Service,Youth,,")}));

  // Del asks for Enter on the confirmation before anything goes.
  session->Key("DC");
  ASSERT_TRUE(session->WaitFor("Press Enter to Delete Label")) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT").size(), 2u);
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Press Enter to Delete")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  EXPECT_EQ(
      ExportRows("TAPES.DAT"),
      std::vector<std::string>{Csv(DayNumber(1993, 1, 5), "7:00pm,Jones,Watch Night,Youth,,")});
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

TEST_F(E2eTapeEntry, EscapeInTheFormStoresNothing) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "Youth", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Label will be Changed")) << session->Describe();
  session->Type("Something Else");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Label will be Changed")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  session->Type("Never Saved");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  EXPECT_EQ(
      ExportRows("TAPES.DAT"),
      std::vector<std::string>{Csv(DayNumber(1993, 1, 5), "7:00pm,Jones,Watch Night,Youth,,")});
}

TEST_F(E2eTapeEntry, LocatorMovesToTheTypedDate) {
  CreateSermoraFiles();
  std::vector<Tape> tapes;
  for (int month = 1; month <= 12; ++month) {
    for (int day : {3, 17}) {
      tapes.push_back({DayNumber(1995, month, day), "11:00am", "Pastor",
                       "Service " + std::to_string(month) + "-" + std::to_string(day), "", "", ""});
    }
  }
  SeedTapes(tapes);
  auto session = StartSermora();
  // 24 tapes: the first page shows the 17 newest, the highlight on the last one.
  ASSERT_TRUE(session->WaitFor("Service 12-17")) << session->Describe();
  EXPECT_TRUE(session->WaitForTextAt(23, 3, "12/17/95")) << session->Describe();
  EXPECT_TRUE(session->WaitForTextAt(7, 3, " 4/17/95")) << session->Describe();
  // Month, day and year typed: the locator shows the digits with their slashes, and the page is
  // rebuilt from the first tape on that date, which is highlighted.
  session->Type("021795");
  ASSERT_TRUE(session->WaitFor("Service 2-17")) << session->Describe();
  EXPECT_TRUE(session->WaitForTextAt(3, 3, "02/17/95")) << session->Describe();
  EXPECT_TRUE(session->WaitForTextAt(7, 3, " 2/17/95")) << session->Describe();
  EXPECT_TRUE(session->WaitForTextAt(8, 3, " 3/03/95")) << session->Describe();
}

}  // namespace
}  // namespace e2e
