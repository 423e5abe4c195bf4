#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "another_station.h"
#include "platform/keys/keycodes.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

class TwoStationsTest : public SermoraRunTest {};

bool AddTapeThere(int month, int day, const char* title) {
  sermora::TapesFile tapes;
  if (!tapes.Open(store::Access::kShared).ok()) return false;
  tapes.ClearRecord();
  tapes.DATE = dates::DayNumber(month, day, 1994);
  tapes.TIME = "9:00am";
  tapes.TITLE = title;
  tapes.CATEGORY = "Adults";
  return tapes.Add().ok();
}

TEST_F(TwoStationsTest, AnAdditionOfTheOtherStationShowsAtTheNextPageFill) {
  AddCategory("Adults");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Adults", "", ""});
  Pause();
  Check([&] {
    InAnotherProcess([] { return AddTapeThere(2, 1, "Candlemas"); });
    EXPECT_EQ(Text(8, 2, 20), std::string(20, ' '));  // not on screen yet
  });
  Keys({key::CtrlPgDn});  // the last page, read afresh
  Pause();
  Check([&] {
    EXPECT_EQ(Text(8, 2, 20), "  2/01/94  9:00am   ");
    EXPECT_NE(Text(7, 42, 35).find("Candlemas"), std::string::npos);
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
}

TEST_F(TwoStationsTest, TheSecondToChangeTheSameTapeIsToldAndSeesTheFirstStationsVersion) {
  AddCategory("Adults");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Adults", "", ""});
  Pause();
  Keys({key::Enter});  // change the tape
  Pause();
  Check([&] {
    // Meanwhile the other station changes the same tape.
    InAnotherProcess([] {
      sermora::TapesFile tapes;
      if (!tapes.Open(store::Access::kShared).ok() || !tapes.Get(1).ok()) return false;
      tapes.SPEAKER = "Jones";
      return tapes.Put().ok();
    });
  });
  for (int i = 0; i < 35; ++i) Keys({key::Del});
  Type("Watchnight");
  Keys({key::CtrlEnter});
  Pause();
  Check([&] {
    EXPECT_NE(screen::Current().RowText(16).find("Changed By Another Station"), std::string::npos);
    EXPECT_NE(Text(8, 42, 25).find("Jones"), std::string::npos);  // their version is shown
    EXPECT_NE(Text(7, 42, 35).find("New Year"), std::string::npos);
  });
  // Completing again now writes over the version just seen.
  for (int i = 0; i < 35; ++i) Keys({key::Del});
  Type("Watchnight");
  Keys({key::CtrlEnter});
  Pause();
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  sermora::TapesFile tapes;
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  ASSERT_TRUE(tapes.Get(1).ok());
  EXPECT_EQ(tapes.TITLE.Trimmed(), "Watchnight");
  EXPECT_EQ(tapes.SPEAKER.Trimmed(), "Jones");
  EXPECT_EQ(tapes.RecordCount().value, 1);
}

// The other station deletes the tape this station shows and adds another, which takes the freed
// slot: the row's position now holds a tape this station never showed.
bool ReplaceTapeInItsSlotThere(int32_t position, const char* title) {
  sermora::TapesFile tapes;
  if (!tapes.Open(store::Access::kShared).ok() || !tapes.Get(position).ok()) return false;
  if (!tapes.Delete().ok()) return false;
  tapes.ClearRecord();
  tapes.DATE = dates::DayNumber(3, 1, 1994);
  tapes.TIME = "9:00am";
  tapes.TITLE = title;
  tapes.CATEGORY = "Adults";
  return tapes.Add().ok() && tapes.CurrentPosition() == position;
}

TEST_F(TwoStationsTest, ATapeWhoseSlotAnotherStationReusedIsNotTheOneChangedOrLabelled) {
  setenv("PRN", folder.File("printer.out").c_str(), 1);
  AddCategory("Adults");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Adults", "", ""});
  AddTape({2, 1, 1994, "9:00am", "Jones", "Candlemas", "Adults", "", ""});
  Pause();
  Check([&] {
    EXPECT_NE(Text(7, 42, 35).find("Candlemas"), std::string::npos);  // highlighted, slot 2
    InAnotherProcess([] { return ReplaceTapeInItsSlotThere(2, "Lady Day"); });
  });
  Keys({key::Enter});  // change: the form must not open on "Lady Day"
  Pause();
  Check([&] {
    EXPECT_EQ(screen::Current().RowText(16).find("will be Changed"), std::string::npos);
    EXPECT_EQ(Text(8, 2, 20), "  3/01/94  9:00am   ");  // the table shows the file as it is
    EXPECT_NE(Text(7, 42, 35).find("Lady Day"), std::string::npos);
    InAnotherProcess([] { return ReplaceTapeInItsSlotThere(2, "Annunciation"); });
  });
  // Labels on the row of "Lady Day", now gone: the table only comes up to date.
  Keys({key::Alt('L')});
  Pause();
  Check([&] {
    EXPECT_NE(Text(7, 42, 35).find("Annunciation"), std::string::npos);
    EXPECT_FALSE(ScreenShows("How many copies"))
        << "no copies asked for a tape the screen did not show";
  });
  Keys({key::Alt('L')});  // labels again: the tape printed is the one the screen shows
  Pause();
  Check([&] { EXPECT_TRUE(ScreenShows("How many copies")); });
  Type("1");
  Keys({key::Enter});
  Pause();
  Keys({key::Enter});  // the row is the tape shown: the form opens on it
  Pause();
  Check([&] {
    EXPECT_NE(screen::Current().RowText(16).find("will be Changed"), std::string::npos);
    EXPECT_NE(Text(7, 42, 35).find("Annunciation"), std::string::npos);
  });
  Keys({key::Esc, key::Esc});
  EXPECT_EQ(Run(), 0);
  unsetenv("PRN");
  const std::string printed = folder.Read("printer.out");
  EXPECT_NE(printed.find("Annunciation"), std::string::npos);
  EXPECT_EQ(printed.find("Lady Day"), std::string::npos);
  EXPECT_EQ(TapesInDateOrder(),
            (std::vector<std::string>{"Smith/New Year/Adults", "/Annunciation/Adults"}));
}

bool RetitleTapeThere(int32_t position, const char* title) {
  sermora::TapesFile tapes;
  if (!tapes.Open(store::Access::kShared).ok() || !tapes.Get(position).ok()) return false;
  tapes.TITLE = title;
  return tapes.Put().ok();
}

// Another station changed the highlighted tape (it is still the same tape): the first Enter,
// Del or Labels acts at once, on the tape as it is now.
TEST_F(TwoStationsTest, TheFirstKeyOnATapeAnotherStationChangedActsOnItAsItIsNow) {
  setenv("PRN", folder.File("printer.out").c_str(), 1);
  AddCategory("Adults");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Adults", "", ""});
  AddTape({2, 1, 1994, "9:00am", "Jones", "Candlemas", "Adults", "", ""});
  struct Step {
    int key;
    const char* title;  // what the other station calls the tape first
    const char* expected;
  };
  const Step steps[] = {{key::Enter, "Presentation", "will be Changed"},
                        {key::Del, "Purification", "Press Enter to Delete"},
                        {key::Alt('L'), "Candle Mass", "How many copies"}};
  for (const Step& step : steps) {
    Pause();
    Check([&] { InAnotherProcess([&] { return RetitleTapeThere(2, step.title); }); });
    Keys({step.key});
    Pause();
    Check([&] {
      EXPECT_TRUE(ScreenShows(step.expected)) << step.title << "\n" << ScreenText();
      EXPECT_TRUE(ScreenShows(step.title)) << "the tape as it is now";
    });
    Keys({key::Esc});
  }
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  unsetenv("PRN");
  EXPECT_EQ(TapesInDateOrder(),
            (std::vector<std::string>{"Smith/New Year/Adults", "Jones/Candle Mass/Adults"}));
}

TEST_F(TwoStationsTest, NoInTheWarningFromInsideTheTapeFormShowsTheMainScreenAfresh) {
  AddCategory("Youth");
  AddTape({1, 1, 1994, "9:00am", "Smith", "New Year", "Youth", "", ""});
  Pause();
  Keys({key::Ins});
  Keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  Keys({key::Enter});  // blank category: the category table opens
  Pause();
  Keys({key::Del});  // delete "Youth": the warning box
  Pause();
  Check([&] { EXPECT_EQ(Text(8, 27, 15), "Be Very Careful"); });
  Keys({key::Esc});  // "No"
  Pause();
  Check([&] {
    // The main screen as at start: no form, no table over it, the tape highlighted.
    EXPECT_EQ(Text(19, 23, 14), std::string(14, ' '));
    EXPECT_EQ(Text(7, 2, 20), "  1/01/94  9:00am   ");
    EXPECT_EQ(screen::Current().AttrAt(7, 2), 0x70);
    EXPECT_NE(Text(7, 42, 35).find("New Year"), std::string::npos);
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Youth"}));
  EXPECT_EQ(TapesInDateOrder(), (std::vector<std::string>{"Smith/New Year/Youth"}));
}

}  // namespace
}  // namespace sermora_test
