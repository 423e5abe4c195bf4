// The help window's text and scrolling, and what it says when there is no help to show.
#include "platform/help/help_view.h"

#include <gtest/gtest.h>

#include "platform/input/keycodes.h"
#include "tests/support/scratch_folder.h"

namespace {

// Numbers the lines from 1, so the last line's text names the line count.
help::Topic NumberedTopic(int line_count) {
  help::Topic topic{"LONG", "A long topic", {}};
  for (int i = 1; i <= line_count; ++i) topic.lines.push_back("line " + std::to_string(i));
  return topic;
}

TEST(HelpView, ScrollsWithinTheText) {
  const size_t rows = help::kTextRows;
  // The highest top line that still fills the window with text. Both values are unsigned, so
  // kTextRows must not exceed 50.
  const size_t last_top = 50 - rows;
  struct Step {
    int key;
    size_t top;
  };
  const Step steps[] = {
      {key::Up, 0},
      {key::Down, 1},
      {key::Down, 2},
      {key::PgDn, 2 + rows},
      {key::PgDn, last_top},
      {key::PgDn, last_top},
      {key::Down, last_top},
      {key::Up, last_top - 1},
      {key::PgUp, last_top - 1 - rows},
      {key::PgUp, 0},
      {key::End, last_top},
      {key::Home, 0},
      {key::CtrlPgDn, last_top},
      {key::CtrlPgUp, 0},
      {'x', 0},
  };
  help::HelpView view(NumberedTopic(50));
  EXPECT_EQ(view.Title(), "A long topic");
  for (const Step& step : steps) {
    // True means the window stays open, which holds even for 'x', a key that does nothing here.
    EXPECT_TRUE(view.HandleKey(step.key)) << step.key;
    EXPECT_EQ(view.Top(), step.top) << "after key " << step.key;
  }
  view.HandleKey(key::End);
  std::vector<std::string> visible = view.VisibleLines();
  ASSERT_EQ(visible.size(), rows);
  EXPECT_EQ(visible.back(), "line 50" + std::string(help::kTextColumns - 7, ' '));
  EXPECT_TRUE(view.MoreAbove());
  EXPECT_FALSE(view.MoreBelow());
}

TEST(HelpView, AShortTopicDoesNotScroll) {
  help::HelpView view(NumberedTopic(3));
  // Three lines fit in the window, so the last possible top is 0 and even End must not move it.
  for (int pressed : {key::PgDn, key::Down, key::End}) {
    view.HandleKey(pressed);
    EXPECT_EQ(view.Top(), 0u);
  }
  EXPECT_FALSE(view.MoreAbove());
  EXPECT_FALSE(view.MoreBelow());
  std::vector<std::string> visible = view.VisibleLines();
  EXPECT_EQ(visible[2], "line 3" + std::string(help::kTextColumns - 6, ' '));
  // Rows below the text come back as full blank rows, not as missing entries.
  EXPECT_EQ(visible[3], std::string(help::kTextColumns, ' '));
}

TEST(HelpView, CloseKeys) {
  for (int pressed : {key::Esc, key::Enter, key::CtrlEnter, key::F(1)}) {
    // A new view for each key, so that no key is tried on a view already told to close.
    help::HelpView view(NumberedTopic(30));
    EXPECT_FALSE(view.HandleKey(pressed)) << pressed;
  }
}

TEST(HelpView, LongLinesWrapToTheWindow) {
  // The run of a's leaves one column free, too little for " tail", so the word moves down and the
  // blank at the break is dropped.
  help::Topic topic{"W", "W", {std::string(help::kTextColumns - 1, 'a') + " tail"}};
  help::HelpView view(topic);
  ASSERT_EQ(view.Lines().size(), 2u);
  EXPECT_EQ(view.Lines()[1], "tail");
}

class HelpViewForTopic : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("SERMORA.HLP", "@topic MTCAL Calendar\nMove with the arrows.\n");
  }
  test_support::ScratchFolder folder_{"help-view"};
};

TEST_F(HelpViewForTopic, TopicOrAPlainExplanation) {
  struct Case {
    const char* file;
    const char* topic;
    const char* title;
    const char* first_line;
  };
  // The first two rows show that file and topic match without case or trailing blanks. The rest
  // find no topic and must still give a view, titled "Help", whose first line names the reason.
  const Case cases[] = {
      {"SERMORA.HLP", "MTCAL", "Calendar", "Move with the arrows."},
      {"sermora.hlp", "mtcal   ", "Calendar", "Move with the arrows."},
      {"SERMORA.HLP", "009", "Help", "There is no help for this screen (topic 009)."},
      {"SERMORA.HLP", "   ", "Help", "There is no help for this screen."},
      {"DECKRUNG.HLP", "MTCAL", "Help", "The help file DECKRUNG.HLP was not found."},
      {"", "MTCAL", "Help", "No help file has been named for this program."},
  };
  for (const Case& c : cases) {
    help::HelpView view = help::HelpView::ForTopic(c.file, c.topic, folder_.path());
    EXPECT_EQ(view.Title(), c.title) << c.file << " " << c.topic;
    ASSERT_FALSE(view.Lines().empty());
    EXPECT_EQ(view.Lines()[0], c.first_line) << c.file << " " << c.topic;
  }
}

}  // namespace
