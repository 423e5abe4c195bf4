// The Find window in a real terminal: Ctrl-F on the tape list, a word typed, Enter again and
// again through the matching tapes with the wrap, accents typed plain, and Esc leaving the tape
// found highlighted for the keys after it.
#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eFind : public EndToEnd {
 protected:
  void SetUp() override {
    CreateSermoraFiles();
    SeedCategories({"Adults", "Youth"});
    // In date order: Easter Sunrise, FORGIVING others, The Sermon on Forgiveness, Easter Vigil,
    // Advent (the newest, highlighted at the start).
    SeedTapes({
        {DayNumber(1993, 1, 5), "10:30am", "Smith", "The Sermon on Forgiveness", "Adults", "", ""},
        {DayNumber(1993, 1, 1), "7:00am", "Jones", "Easter Sunrise", "Youth", "", ""},
        {DayNumber(1993, 1, 10), "9:00am", "Père Noël", "Advent", "Youth", "", ""},
        {DayNumber(1993, 1, 3), "10:30am", "Smith", "FORGIVING others", "Adults", "", ""},
        {DayNumber(1993, 1, 7), "7:00pm", "José Nuñez", "Easter Vigil", "Youth", "", ""},
    });
    session_ = StartSermora();
    ASSERT_TRUE(session_->WaitFor("Advent")) << session_->Describe();
  }
  // The title on the cassette: the label of the highlighted tape.
  bool LabelShows(const std::string& title) const {
    return TmuxTerminal::WaitUntil(
        [&] { return session_->TextAt(7, 42, 35).find(title) != std::string::npos; });
  }

  std::unique_ptr<TmuxTerminal> session_;
};

TEST_F(E2eFind, EnterGoesThroughTheMatchesAndEscLeavesTheTapeFoundHighlighted) {
  EXPECT_TRUE(session_->WaitFor("Ctrl-F Find a tape")) << session_->Describe();
  session_->Key("C-f");
  ASSERT_TRUE(session_->WaitFor("Text:")) << session_->Describe();
  session_->Type("forgiv");
  session_->Key("Enter");
  // None after the newest tape: the first from the start, and the window says so.
  EXPECT_TRUE(session_->WaitFor("Went on from the top of the list")) << session_->Describe();
  EXPECT_TRUE(LabelShows("FORGIVING others")) << session_->Describe();
  session_->Key("Enter");
  EXPECT_TRUE(LabelShows("The Sermon on Forgiveness")) << session_->Describe();
  EXPECT_TRUE(session_->WaitForGone("Went on from the top of the list")) << session_->Describe();
  session_->Key("Escape");
  EXPECT_TRUE(session_->WaitForGone("Text:")) << session_->Describe();
  EXPECT_TRUE(LabelShows("The Sermon on Forgiveness")) << session_->Describe();
  // The highlight is on the tape found: Down goes on to the tape after it.
  session_->Key("Down");
  EXPECT_TRUE(LabelShows("Easter Vigil")) << session_->Describe();
}

TEST_F(E2eFind, PlainLettersFindAccentedNamesAndAMissStaysPut) {
  session_->Key("C-f");
  ASSERT_TRUE(session_->WaitFor("Text:")) << session_->Describe();
  session_->Type("NUNEZ");
  session_->Key("Enter");
  EXPECT_TRUE(LabelShows("Easter Vigil")) << session_->Describe();
  session_->Type("baptism");
  session_->Key("Enter");
  EXPECT_TRUE(session_->WaitFor("No tape holds this text")) << session_->Describe();
  EXPECT_TRUE(LabelShows("Easter Vigil")) << session_->Describe();
}

}  // namespace
}  // namespace e2e
