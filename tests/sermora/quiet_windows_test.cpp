// Every Sermora window waits for the user: left alone it neither closes nor opens another
// window by itself, and Esc leaves it for the window beneath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/keycodes.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

struct WindowCase {
  const char* name;
  std::vector<int> open_keys;
  const char* shown;  // a text that is on the screen only while the window is open
  int depth = 1;      // windows open above the main screen, each left by one Esc
};

class QuietWindowsTest : public SermoraRunTest {
 protected:
  // Long enough for many idle turns, far below the blanker's five minutes.
  void LeaveAlone() {
    for (int turn = 0; turn < 8; ++turn) Pause();
  }
  void CheckMainScreenAlone() {
    Check([] {
      EXPECT_EQ(Text(7, 2, 20), "  1/05/93  7:00pm   ");
      EXPECT_EQ(screen::Current().AttrAt(7, 2), 0x70);
      EXPECT_EQ(Text(19, 23, 14), std::string(14, ' ')) << "no tape form";
      for (const char* text : {" Select ", "Church Name:", "Version 1.0",
                               "How many copies?:", "Be Very Careful", "Category:"}) {
        EXPECT_FALSE(ScreenShows(text)) << text;
      }
    });
  }
};

TEST_F(QuietWindowsTest, LeftAloneEveryWindowStaysAndEscLeavesIt) {
  AddCategory("Youth");
  AddTape({1, 5, 1993, "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"});
  const std::vector<WindowCase> cases = {
      {"tape form, add", {key::Ins}, "Label will be Added"},
      {"tape form, copied add", {key::KeypadStar}, "Label will be Added"},
      {"tape form, change", {key::Enter}, "Label will be Changed"},
      {"tape form, change by Ctrl-Enter", {key::CtrlEnter}, "Label will be Changed"},
      {"tape form, delete", {key::Del}, "Press Enter to Delete"},
      {"category table", {key::Alt('T')}, " Select "},
      {"category form over the table", {key::Alt('T'), key::Ins}, "Category will be Added", 2},
      {"category table picked from the tape form",
       {key::Ins, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter},
       " Select ",
       2},
      {"church name form", {key::Alt('N')}, "Church Name:"},
      {"About box", {key::Alt('B')}, "Version 1.0"},
      {"copies box", {key::Alt('L')}, "How many copies?:"},
  };
  LeaveAlone();
  CheckMainScreenAlone();
  std::vector<const char*> seen_open;
  for (const WindowCase& window : cases) {
    for (int key : window.open_keys) {
      Pause();
      Keys({key});
    }
    LeaveAlone();
    Check([&] { EXPECT_TRUE(ScreenShows(window.shown)) << window.name << " opened and stayed"; });
    // A window over a window goes back to the one beneath with each Esc.
    for (int depth = 0; depth < window.depth; ++depth) {
      Keys({key::Esc});
      LeaveAlone();
    }
    Check([&] { seen_open.push_back(window.name); });
    CheckMainScreenAlone();
  }
  Keys({key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(seen_open.size(), cases.size()) << "the program ended before every window was seen";
  // Nothing was written by any of them.
  EXPECT_EQ(TapesInDateOrder(), (std::vector<std::string>{"Jones/Easter Sunrise/Youth"}));
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Youth"}));
}

}  // namespace
}  // namespace sermora_test
