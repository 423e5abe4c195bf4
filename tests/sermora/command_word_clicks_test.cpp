// Sermora's boxes answer a click anywhere on a command word, its padding included: the word is
// the whole text between the quotes ("   Ok   ", "  Yes  ").
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/mouse_idle.h"
#include "platform/dates/time_of_day.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "sermora/dialogs.h"
#include "sermora/screens.h"
#include "sermora/sermora_globals.h"

namespace sermora_test {
namespace {

class CommandWordClicksTest : public SermoraFormTest {
 protected:
  CommandWordClicksTest() {
    terminal.SetHasMouse(true);
    framework::ResetMouseKit();
    // as the program runs
    input::SetIdleProcedure(framework::IdleProcedureFor(framework::AcceptStepState()), 0);
    framework::LAST_KEY_TIME = dates::TimeOfDay();  // as at start: the blanker counts from now
  }
};

// A click on the box's word at row, column, on a fresh screen each time.
struct Click {
  int row, column;
};
class CommandWordPaddingTest : public CommandWordClicksTest,
                               public ::testing::WithParamInterface<Click> {};

// A click that closes the box leaves the Esc after it unread; one that did nothing leaves the box
// to that Esc. "   Ok   " stands at row 16, columns 37 to 44.
class AboutOkTest : public CommandWordPaddingTest {};
TEST_P(AboutOkTest, ClosesTheBox) {
  terminal.PushClick(GetParam().row, GetParam().column);
  terminal.PushKey(key::Esc);
  sermora::ShowAbout();
  EXPECT_EQ(input::CurrentKeyCode(), key::CtrlEnter);
}
INSTANTIATE_TEST_SUITE_P(Padding, AboutOkTest,
                         ::testing::Values(Click{16, 37}, Click{16, 44}, Click{16, 40}));

// "  Yes  " at row 15, columns 31 to 37; "   No   " at columns 43 to 50. Enter after the click
// would say yes, were the click nothing.
class DeleteWarningYesTest : public CommandWordPaddingTest {};
TEST_P(DeleteWarningYesTest, SaysYes) {
  terminal.PushClick(GetParam().row, GetParam().column);
  terminal.PushKey(key::Esc);
  EXPECT_TRUE(sermora::ConfirmCategoryDelete());
}
INSTANTIATE_TEST_SUITE_P(Padding, DeleteWarningYesTest,
                         ::testing::Values(Click{15, 31}, Click{15, 37}));

class DeleteWarningNoTest : public CommandWordPaddingTest {};
TEST_P(DeleteWarningNoTest, SaysNo) {
  terminal.PushClick(GetParam().row, GetParam().column);
  terminal.PushKey(key::Enter);
  EXPECT_FALSE(sermora::ConfirmCategoryDelete());
  EXPECT_EQ(input::CurrentKeyCode(), key::PseudoExit);
}
INSTANTIATE_TEST_SUITE_P(Padding, DeleteWarningNoTest,
                         ::testing::Values(Click{15, 43}, Click{15, 50}));

}  // namespace
}  // namespace sermora_test
