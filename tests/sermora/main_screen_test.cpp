#include <gtest/gtest.h>

#include "platform/keys/keycodes.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

class MainScreenTest : public SermoraRunTest {};

TEST_F(MainScreenTest, OpensOnTheNewestTapesWithTheLabelPreview) {
  // 20 tapes, one a day in January 1993; the newest is the Jones tape of 20 January.
  for (int day = 1; day <= 19; ++day) {
    AddTape({1, day, 1993, "10:30am", "Smith", "Sunday " + std::to_string(day), "Adults", "", ""});
  }
  AddTape({1, 20, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"});
  SetChurchName("Grace Chapel");

  bool checked = false;
  Pause();  // nothing typed ahead: the start discards what is
  Check([&] {
    checked = true;
    // 17 rows: 4 January at the top, 20 January on the last row.
    EXPECT_EQ(Text(7, 2, 20), "  1/04/93  10:30am  ");
    EXPECT_EQ(Text(23, 2, 20), "  1/20/93  7:00pm   ");
    EXPECT_EQ(screen::Current().AttrAt(23, 2), 0x70);  // the highlight on the newest
    EXPECT_EQ(Text(7, 42, 35), std::string(11, ' ') + "Easter Sunrise" + std::string(10, ' '));
    EXPECT_EQ(Text(8, 42, 35),
              std::string(7, ' ') + "Jones  1/20/93, 7:00pm" + std::string(6, ' '));
    EXPECT_EQ(Text(10, 42, 3), "Set");
    EXPECT_EQ(Text(10, 72, 5), "1 /2 ");
    EXPECT_EQ(Text(12, 42, 35), std::string(12, ' ') + "Grace Chapel" + std::string(11, ' '));
    EXPECT_EQ(screen::Current().AttrAt(12, 54) & 0x0F, 14);  // the church name in yellow
    EXPECT_EQ(Text(14, 50, 20), std::string(8, ' ') + "Youth" + std::string(7, ' '));
    EXPECT_EQ(Text(1, 1, 13), " Add  Change ");
    EXPECT_EQ(Text(24, 2, 18), "F9 Pop up calendar");
    // The cassette: its name centred between columns 41 and 77 in cyan, the reels on row 10.
    EXPECT_EQ(Text(5, 56, 7), "SERMORA");
    EXPECT_EQ(screen::Current().AttrAt(5, 56), 0x03);
    EXPECT_EQ(Text(10, 50, 4), "(  )");
    EXPECT_EQ(Text(10, 65, 4), "(  )");
    EXPECT_EQ(Text(5, 5, 4), "Date");
    EXPECT_EQ(Text(5, 14, 4), "Time");
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(checked);
}

TEST_F(MainScreenTest, ThePreviewFollowsTheHighlight) {
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"});
  AddTape({1, 6, 1993, "9:00am", "Smith", "Epiphany", "Adults", "", ""});
  Pause();
  Check([&] { EXPECT_EQ(Text(7, 42, 35).find("Epiphany") != std::string::npos, true); });
  Keys({key::Up});
  Pause();
  Check([&] {
    EXPECT_EQ(screen::Current().AttrAt(7, 2), 0x70);
    EXPECT_EQ(Text(7, 42, 35).find("Easter Sunrise") != std::string::npos, true);
    EXPECT_EQ(Text(10, 42, 3), "Set");
    EXPECT_EQ(Text(10, 74, 1), "/");
  });
  Keys({key::Down});
  Pause();
  Check([&] {
    EXPECT_EQ(Text(7, 42, 35).find("Epiphany") != std::string::npos, true);
    EXPECT_EQ(Text(10, 42, 3), "   ");
    EXPECT_EQ(Text(10, 74, 1), " ");
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
}

// The label is drawn in the frame that moves the highlight: no frame ever shows the bar on one
// tape and the label of another.
TEST_F(MainScreenTest, TheLabelMovesInTheSameFrameAsTheHighlight) {
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"});
  AddTape({1, 6, 1993, "9:00am", "Smith", "Epiphany", "Adults", "", ""});
  int frames_on_first = 0, mismatched = 0;
  Pause();
  Check([&] {
    terminal.SetOnFlush([&] {
      const bool bar_on_first = terminal.Shown(7, 2).attr == 0x70;
      const bool label_of_first =
          terminal.ShownText(7, 42, 35).find("Easter Sunrise") != std::string::npos;
      if (bar_on_first) ++frames_on_first;
      if (bar_on_first != label_of_first) ++mismatched;
    });
  });
  Keys({key::Up});
  Pause();
  Keys({key::Down});
  Pause();
  Check([&] { terminal.SetOnFlush({}); });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_GT(frames_on_first, 0);
  EXPECT_EQ(mismatched, 0);
}

TEST_F(MainScreenTest, AnEmptyCatalogShowsTheEmptyPromptAndEscLeaves) {
  SetChurchName("Grace Chapel");
  Pause();
  Check([&] {
    // The cassette keeps only the church name: no lone comma of an empty speaker line.
    EXPECT_EQ(Text(12, 54, 12), "Grace Chapel");
    EXPECT_EQ(Text(8, 53, 24), std::string(24, ' '));
    EXPECT_TRUE(ScreenShows("This table is empty."));
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  // The files were created on the way in.
  for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    EXPECT_TRUE(folder.Exists(name)) << name;
  }
}

TEST_F(MainScreenTest, DelAsksForEnterAndRemovesTheHighlightedTape) {
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "", ""});
  AddTape({1, 6, 1993, "9:00am", "Smith", "Epiphany", "Adults", "", ""});
  Pause();
  Keys({key::Del});
  Pause();
  Check([&] {
    EXPECT_NE(screen::Current().RowText(16).find("Press Enter to Delete Label"), std::string::npos);
  });
  Keys({'x'});  // only Enter confirms
  Pause();
  Keys({key::Enter});
  Pause();
  Check([&] {
    EXPECT_EQ(Text(7, 2, 20), "  1/05/93  7:00pm   ");
    EXPECT_EQ(Text(8, 2, 20), std::string(20, ' '));
  });
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TapesInDateOrder(), (std::vector<std::string>{"Jones/Easter Sunrise/Youth"}));
}

TEST_F(MainScreenTest, DeletingACategoryFromTheMenuDeletesItsTapes) {
  AddCategory("Adults");
  AddCategory("Youth");
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "", ""});
  AddTape({1, 6, 1993, "9:00am", "Smith", "Epiphany", "Adults", "", ""});
  AddTape({1, 7, 1993, "9:00am", "Brown", "Youth Night", "YOUTH", "", ""});
  Pause();
  Keys({key::Alt('T')});  // "caTegory"
  Pause();
  Keys({key::Down, key::Del});
  Pause();
  Keys({key::Enter});  // "Yes" in the warning box
  Pause();
  Keys({key::Enter});  // confirms the delete in the form
  Pause();
  Check([&] {
    // A category row: the name blank-padded in the list (the preview shows "Youth Night").
    EXPECT_FALSE(ScreenShows(" Youth     "));
  });
  Keys({key::Esc});
  Pause();
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Adults"}));
  EXPECT_EQ(TapesInDateOrder(), (std::vector<std::string>{"Smith/Epiphany/Adults"}));
}

TEST_F(MainScreenTest, KeypadStarAddsACopyAndLeavesTheOriginal) {
  AddCategory("Youth");
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Revival", "Youth", "1", "2"});
  Pause();
  Keys({key::KeypadStar});
  Pause();
  Keys({key::Enter, key::Enter, key::Enter});  // title, speaker, date as copied
  for (int i = 0; i < 2; ++i) Keys({key::Del});
  Type("2");
  Keys({key::Enter, key::Enter, key::Enter, key::Enter});  // set total, category, time
  Pause();
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  sermora::TapesFile tapes;
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  std::vector<std::string> sets;
  ASSERT_TRUE(tapes.SetKeyStart(sermora::TapesFile::DATEK1).ok());
  while (tapes.Next().ok()) {
    sets.push_back(tapes.TITLE.Trimmed() + " " + tapes.SETNO1.Trimmed() + "/" +
                   tapes.SETNO2.Trimmed());
  }
  EXPECT_EQ(sets, (std::vector<std::string>{"Revival 1/2", "Revival 2/2"}));
}

}  // namespace
}  // namespace sermora_test
