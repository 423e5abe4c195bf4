// What the screen buffer holds, for tests that look for a text wherever a window drew it.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/screen.h"

namespace test_support {

// True when one of the screen's rows holds text.
inline bool ScreenShows(std::string_view text) {
  for (int row = 1; row <= screen::kRows; ++row) {
    if (screen::Current().RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Every row of the screen, each ending in a line break: for a failure message or a file.
inline std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= screen::kRows; ++row) text += screen::Current().RowText(row) + "\n";
  return text;
}

}  // namespace test_support
