/*
 * Checks how text is centred in a given width and how an action and a name become the 30-column
 * message line. The message tests reset the globals for each action, because the result is read
 * back from the global MESSAGE_LINE.
 */
#include "framework/form_message.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/center_text.h"
#include "framework/form_action.h"
#include "framework/globals.h"

namespace framework {
namespace {

struct CenterCase {
  std::string text;
  std::size_t width;
  std::string expected;
};

TEST(CenteredTextTest, SplitsSpareWidthWithTheLargerHalfOnTheLeft) {
  const CenterCase cases[] = {
      {"abc", 6, "  abc "},      {"abcd", 6, " abcd "},
      {"   abc", 6, "  abc "},    // leading blanks do not count
      {"abc   ", 7, "  abc  "},   // nor do trailing ones
      {"abcdefgh", 6, "abcdef"},  // cut to the width first
      {"", 4, "    "},           {"    ", 4, "    "},
      {"a b", 5, " a b "},  // inner blanks kept
  };
  for (const CenterCase& c : cases) {
    EXPECT_EQ(CenteredText(c.text, c.width), c.expected) << "text '" << c.text << "'";
  }
}

struct MessageCase {
  int16_t action;
  std::string name;
  std::string expected;
};

TEST(FormMessageTest, WritesTheActionTextCentredInThirtyColumns) {
  // "Label will be Added" has 19 characters, so 11 blanks are spare: 6 go left and 5 right. The
  // delete prompt for Category fills the 30 columns exactly; the one for Church Name would need 33
  // and loses its last three letters.
  const MessageCase cases[] = {
      {kActionAdd, "Label", "      Label will be Added     "},
      {kActionChange, "Category    ", "   Category will be Changed   "},
      {kActionDelete, "Category", "Press Enter to Delete Category"},
      {kActionDelete, "Church Name", "Press Enter to Delete Church N"},
  };
  for (const MessageCase& c : cases) {
    ResetGlobals();
    SetFormActionMessage(c.action, c.name);
    EXPECT_EQ(MESSAGE_LINE, c.expected) << "action " << c.action;
    EXPECT_EQ(MESSAGE_LINE.size(), kMessageLineWidth);
  }
}

TEST(FormMessageTest, OtherActionsLeaveTheMessageLineAlone) {
  for (int16_t action : {kActionNone, kActionSelect, kActionCancelled}) {
    ResetGlobals();
    // Text put there beforehand exposes an action that overwrites or blanks the line.
    SetText(MESSAGE_LINE, "CREATES DUPLICATE KEY", kMessageLineWidth);
    SetFormActionMessage(action, "Category");
    EXPECT_EQ(Trimmed(MESSAGE_LINE), "CREATES DUPLICATE KEY");
  }
}

}  // namespace
}  // namespace framework
