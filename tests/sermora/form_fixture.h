// One Sermora form or box driven on the headless terminal, with the program's files open in a
// fresh working folder, without the main screen around it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "sermora/records.h"
#include "sermora/sermora_globals.h"
#include "sermora/sermora_program.h"
#include "sermora_folder.h"
#include "tests/support/headless_terminal_test.h"
#include "tests/support/screen_text.h"

namespace sermora_test {

using test_support::ScreenShows;
using test_support::ScreenText;

class SermoraFormTest : public test_support::HeadlessTerminalTest {
 protected:
  SermoraFormTest() {
    framework::ResetGlobals();
    sermora::ResetSermoraGlobals();
    terminal.SetHasMouse(false);
    framework::SetProgram(sermora::SermoraProgram());  // its hot words: F9 opens the calendar
    framework::MOUSE_KIT_EXCHANGE.requests.keep_screen = true;
    framework::ResetMouseKit();  // the kit reads the program's blocks, as at start
    for (store::RecordFile* file : Files()) {
      EXPECT_TRUE(file->Close().ok());
      EXPECT_TRUE(file->Create().ok());
      EXPECT_TRUE(file->Open(store::Access::kShared).ok());
      file->ClearRecord();
    }
  }
  ~SermoraFormTest() override {
    for (store::RecordFile* file : Files()) EXPECT_TRUE(file->Close().ok());
  }

  static std::array<store::RecordFile*, 3> Files() {
    return {&sermora::TAPES, &sermora::CATEGORY, &sermora::NAME};
  }

  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) terminal.PushKey(key);
  }
  void Type(const std::string& text) { terminal.PushText(text); }
  void Check(std::function<void()> check) { terminal.PushCall(std::move(check)); }
  static std::string Text(int row, int column, int width) {
    return screen::Current().Text(row, column, width);
  }

  // Adds records through the program's own file objects.
  static void AddCategory(const std::string& name) {
    sermora::CATEGORY.ClearRecord();
    sermora::CATEGORY.CATEGORY = name;
    ASSERT_TRUE(sermora::CATEGORY.Add().ok());
  }
  static int32_t AddTape(const std::string& title, const std::string& category, int32_t date) {
    sermora::TAPES.ClearRecord();
    sermora::TAPES.TITLE = title;
    sermora::TAPES.CATEGORY = category;
    sermora::TAPES.DATE = date;
    EXPECT_TRUE(sermora::TAPES.Add().ok());
    return sermora::TAPES.CurrentPosition();
  }
  // Every tape as "title/category" in category order.
  static std::vector<std::string> TapesByCategory() {
    std::vector<std::string> seen;
    sermora::TapesFile file;
    if (!file.Open(store::Access::kShared).ok()) return seen;
    EXPECT_TRUE(file.SetKeyStart(sermora::TapesFile::CATEGORYK1).ok());
    while (file.Next().ok()) seen.push_back(file.TITLE.Trimmed() + "/" + file.CATEGORY.Trimmed());
    return seen;
  }

  WorkingFolder folder;
};

}  // namespace sermora_test
