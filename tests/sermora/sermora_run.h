// Runs the whole Sermora program on the headless terminal in a fresh working folder, with the
// record files filled beforehand through the store, so screen tests can drive it with keys and
// look at the screen and the files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/globals.h"
#include "platform/clock/clock.h"
#include "platform/dates/dates.h"
#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"
#include "sermora/records.h"
#include "sermora/sermora_globals.h"
#include "sermora/sermora_program.h"
#include "sermora_folder.h"
#include "tests/support/screen_text.h"

namespace sermora_test {

using test_support::ScreenShows;
using test_support::ScreenText;

struct TapeRecord {
  int month = 0, day = 0, year = 0;
  std::string time, speaker, title, category, set_number, set_total;
};

class SermoraRunTest : public ::testing::Test {
 protected:
  SermoraRunTest() : terminal(&clock) {
    platform::SetClock(&clock);
    framework::ResetGlobals();
    sermora::ResetSermoraGlobals();
    input::Reset();
    screen::ClearEndingKeys();
    terminal.SetHasMouse(false);  // no mouse: no floating-cursor check window at start
    CloseAll();
  }
  ~SermoraRunTest() override {
    CloseAll();
    screen::AttachBackend(nullptr);
    input::Reset();
    platform::SetClock(nullptr);
  }

  static void CloseAll() {
    EXPECT_TRUE(sermora::TAPES.Close().ok());
    EXPECT_TRUE(sermora::CATEGORY.Close().ok());
    EXPECT_TRUE(sermora::NAME.Close().ok());
  }

  // Writes records into the folder's files before the program starts.
  static void AddTape(const TapeRecord& tape) {
    sermora::TapesFile file;
    if (!file.Open(store::Access::kShared).ok()) {
      ASSERT_TRUE(file.Create().ok());
      ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    }
    file.ClearRecord();
    file.DATE = tape.month == 0 ? 0 : dates::DayNumber(tape.month, tape.day, tape.year);
    file.TIME = tape.time;
    file.SPEAKER = tape.speaker;
    file.TITLE = tape.title;
    file.CATEGORY = tape.category;
    file.SETNO1 = tape.set_number;
    file.SETNO2 = tape.set_total;
    ASSERT_TRUE(file.Add().ok());
  }
  static void AddCategory(const std::string& name) {
    sermora::CategoryFile file;
    if (!file.Open(store::Access::kShared).ok()) {
      ASSERT_TRUE(file.Create().ok());
      ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    }
    file.CATEGORY = name;
    ASSERT_TRUE(file.Add().ok());
  }
  static void SetChurchName(const std::string& name) {
    sermora::NameFile file;
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    file.NAME = name;
    ASSERT_TRUE(file.Add().ok());
  }

  // Every tape in date order as "speaker/title/category" texts, read after the program ended.
  static std::vector<std::string> TapesInDateOrder() {
    std::vector<std::string> seen;
    sermora::TapesFile file;
    if (!file.Open(store::Access::kShared).ok()) return seen;
    EXPECT_TRUE(file.SetKeyStart(sermora::TapesFile::DATEK1).ok());
    while (file.Next().ok()) {
      seen.push_back(file.SPEAKER.Trimmed() + "/" + file.TITLE.Trimmed() + "/" +
                     file.CATEGORY.Trimmed());
    }
    return seen;
  }
  static std::vector<std::string> Categories() {
    std::vector<std::string> seen;
    sermora::CategoryFile file;
    if (!file.Open(store::Access::kShared).ok()) return seen;
    EXPECT_TRUE(file.SetKeyStart(sermora::CategoryFile::CATEGORYK1).ok());
    while (file.Next().ok()) seen.push_back(file.CATEGORY.Trimmed());
    return seen;
  }

  // Keys and checks of the script, in order.
  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) terminal.PushKey(key);
  }
  void Type(const std::string& text) { terminal.PushText(text); }
  void Check(std::function<void()> check) { terminal.PushCall(std::move(check)); }
  // A short pause, so that the locator's typing pause ends and the screen settles.
  void Pause() { terminal.PushWait(500); }

  // Runs the program until the script ends (a hang-up then ends it) or it is left.
  int Run() { return sermora::SermoraMain(terminal); }

  static std::string Text(int row, int column, int width) {
    return screen::Current().Text(row, column, width);
  }

  WorkingFolder folder;
  platform::TestClock clock;
  term::HeadlessBackend terminal;
};

}  // namespace sermora_test
