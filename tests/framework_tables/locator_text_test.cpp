// The locator's typing rules and the value it searches for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/locator.h"
#include "platform/clock/clock.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"

namespace {

using framework::LocatorState;

// Feeds keys to LocatorType one at a time and checks the text they build, then checks the value
// LocatorSearchValue makes of a given text. Both work on a LocatorState, in which date_flag picks
// text or date rules, capacity limits the characters and restart tells whether the next character
// begins a new text. The two makers set restart to false, so the first key is handled as a
// continuation.
LocatorState TextLocator(int capacity) {
  LocatorState state;
  state.date_flag = 20;
  state.capacity = capacity;
  state.restart = false;
  return state;
}

LocatorState DateLocator() {
  LocatorState state;
  state.date_flag = -1;
  // Eight characters hold "01/12/93" with its slashes.
  state.capacity = 8;
  state.restart = false;
  return state;
}

// The state is a copy, so no case inherits text from another. Length and text are separate fields
// that must agree after the last key.
std::string Typed(LocatorState state, const std::vector<int>& keys) {
  for (int key : keys) framework::LocatorType(state, key);
  EXPECT_EQ(state.length, static_cast<int32_t>(state.text.size()));
  return state.text;
}

TEST(LocatorTyping, TextLocator) {
  struct Case {
    std::vector<int> keys;
    std::string text;
  };
  // The field holds four characters here. A fifth is dropped, not kept for later: after "abcde",
  // Backspace removes the d and x gives "abcx".
  const Case cases[] = {
      {{'g', 'r'}, "gr"},
      {{'g', 'r', key::Backspace}, "g"},
      {{key::Backspace}, ""},
      {{'a', 'b', key::Left, 'c'}, "c"},    // another key starts the text afresh
      {{'a', 'b', 'c', 'd', 'e'}, "abcd"},  // no more than the field holds
      {{'a', 'b', 'c', 'd', 'e', key::Backspace, 'x'}, "abcx"},
      {{' ', 'a'}, " a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Typed(TextLocator(4), c.keys), c.text);
}

TEST(LocatorTyping, DateLocatorAddsAndDropsTheSlashes) {
  struct Case {
    std::vector<int> keys;
    std::string text;
  };
  // A slash appears as soon as the second digit of the month or day is in. Backspace takes one
  // character, but when that is the first digit after a slash, the slash goes too: "01/1" becomes
  // "01", and "01/12/9" becomes "01/12".
  const Case cases[] = {
      {{'0'}, "0"},
      {{'0', '1'}, "01/"},
      {{'0', '1', '1', '2'}, "01/12/"},
      {{'0', '1', '1', '2', '9', '3'}, "01/12/93"},
      {{'0', '1', '1', '2', '9', '3', '4'}, "01/12/93"},
      {{'0', '1', key::Backspace}, "01"},
      {{'0', '1', '1', key::Backspace}, "01"},
      {{'0', '1', '1', '2', key::Backspace}, "01/12"},  // only the slash added after the day
      {{'0', '1', '1', '2', key::Backspace, key::Backspace}, "01/1"},
      {{'0', '1', '1', '2', '9', key::Backspace}, "01/12"},
  };
  for (const Case& c : cases) EXPECT_EQ(Typed(DateLocator(), c.keys), c.text);
}

// The result tells the caller whether the locator used the key; false leaves it for the table.
// Character codes above plain ASCII, such as 254, count as text.
TEST(LocatorTyping, KeysThatBelongToTheLocator) {
  LocatorState state = TextLocator(20);
  EXPECT_TRUE(framework::LocatorType(state, 'a'));
  EXPECT_TRUE(framework::LocatorType(state, 254));
  EXPECT_TRUE(framework::LocatorType(state, key::Backspace));
  EXPECT_FALSE(framework::LocatorType(state, key::Down));
  EXPECT_FALSE(framework::LocatorType(state, key::PseudoAdd));
}

class LocatorSearch : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }
  platform::TestClock clock_{{2026, 12, 22, 10, 0, 0, 0}};
};

TEST_F(LocatorSearch, Values) {
  struct Case {
    bool date;
    std::string text;
    std::string value;
  };
  // Date values are day numbers written as decimal text, with "0" while no month is complete. A
  // text locator drops trailing blanks and treats a lone "0" as empty, yet keeps "01". An
  // unfinished day counts as it stands, so "01/1" means 1 January.
  const Case cases[] = {
      {false, "gr", "gr"},
      {false, "gr  ", "gr"},
      {false, "0", ""},
      {false, "01", "01"},
      {true, "0", "0"},
      {true, "", "0"},
      // Month alone: the 1st of the month in the nearest year (22 Dec 2026 is nearer 1 Jan 2027).
      {true, "01/", std::to_string(dates::DayNumber(1, 1, 2027))},
      {true, "12/", std::to_string(dates::DayNumber(12, 1, 2026))},
      {true, "01/12/", std::to_string(dates::DayNumber(1, 12, 2027))},
      {true, "01/1", std::to_string(dates::DayNumber(1, 1, 2027))},
      {true, "01/12/93", std::to_string(dates::DayNumber(1, 12, 1993))},
      {true, "01/12/05", std::to_string(dates::DayNumber(1, 12, 2005))},
  };
  for (const Case& c : cases) {
    LocatorState state = c.date ? DateLocator() : TextLocator(20);
    state.text = c.text;
    // The text is set directly, without LocatorType, so the length has to be set by hand to match.
    state.length = static_cast<int32_t>(c.text.size());
    EXPECT_EQ(framework::LocatorSearchValue(state), c.value) << c.text;
  }
}

}  // namespace
