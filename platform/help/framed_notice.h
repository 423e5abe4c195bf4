// A framed notice centred on the screen: a title in the top frame, a few lines of text and a
// prompt line, white on red (the look of the stop and printer-error windows). It saves what lies
// beneath and, with the cursor and key code, puts it back when it goes out of scope.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/help/kept_screen_state.h"
#include "platform/screen/window.h"

namespace help {

class NoticeBox {
 public:
  // lines are shown as given (wrap them first); the box is as wide as the widest line or prompt.
  NoticeBox(std::string_view title, const std::vector<std::string>& lines, std::string_view prompt);
  NoticeBox(const NoticeBox&) = delete;
  NoticeBox& operator=(const NoticeBox&) = delete;

 private:
  KeptScreenState kept_;  // declared first: put back after the window has closed
  screen::Window window_;
};

}  // namespace help
