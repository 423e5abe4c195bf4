#include "framework/mouse_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "framework/block_frame.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "platform/control/program_control.h"
#include "platform/input/input.h"
#include "platform/kits/floating_pointer.h"
#include "platform/kits/mouse_trap.h"

namespace framework {

namespace {

namespace colour = screen::colour;
constexpr uint8_t kWindow = colour::Attr(colour::LightGrey, colour::Red);
constexpr uint8_t kHot = colour::Attr(colour::Yellow, colour::Red);
constexpr uint8_t kBold = colour::Attr(colour::White, colour::Red);
constexpr int kCheckRow = 2;
constexpr int kCheckColumn = 3;
constexpr uint8_t kCheckOptions = 35;
// The check window's clickable words as a hot-spot byte table: the "Ok" button.
constexpr uint8_t kCheckSpots[] = {0x15, 0x23, 0x60, 0x00, 0x02, 0x08};

// A marker is a name that exists, so one already there, whatever it is (a link, a FIFO, a
// folder), is left as it is: the file is made only under a free name, never through a link.
void CreateEmpty(const char* name) {
  const int fd =
      ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

screen::FormLayout CheckWindow() {
  screen::FormLayout window;
  window.row = kCheckRow;
  window.column = kCheckColumn;
  window.height = 24;
  window.width = 76;
  window.attr = kWindow;
  window.decorations = BlockFrame(1, 1, 23, 75, kWindow);
  auto text = [&window](int row, int column, std::string words, uint8_t attr) {
    window.decorations.push_back(screen::FixedText{row, column, std::move(words), attr});
  };
  text(3, 4, "Some Monitors and Mice do not support the floating arrow Mouse Cursor.", kWindow);
  text(4, 4, "The floating arrow mouse cursor requires a Microsoft mouse driver", kWindow);
  text(5, 4, "that is version 6.0 or later, and a fully register compatible EGA", kWindow);
  text(6, 4, "or VGA monitor.", kWindow);
  text(8, 4, "Test your mouse on this screen.  You should have a floating arrow", kWindow);
  text(9, 4, "mouse cursor.  If strange things happen, hit", kWindow);
  text(9, 49, "ESC", kHot);
  text(9, 53, "and the mouse", kWindow);
  text(10, 4, "will be changed to a standard block cursor.", kWindow);
  text(12, 4, "If the floating arrow mouse cursor does not work, you can frequently", kWindow);
  text(13, 4, "fix it by getting the latest mouse driver from your mouse vendor.", kWindow);
  text(15, 4, "If you press", kWindow);
  text(15, 17, "ESC", kHot);
  text(15, 20, ", you will exit from this program.  You must restart", kWindow);
  text(16, 4, "it for the changes to take effect.", kWindow);
  text(18, 16, "Click ", kBold);
  text(18, 22, "Ok", kHot);
  text(18, 24, " or Hit ", kBold);
  text(18, 32, "\x11\xD9", kHot);
  text(18, 34, " if ", kBold);
  text(18, 38, "the", kWindow);
  text(18, 42, "floating mouse is Ok", kBold);
  text(19, 15, "Hit", kWindow);
  text(19, 19, "ESC", kHot);
  text(19, 23, "or", kWindow);
  text(19, 26, "Right Mouse", kHot);
  text(19, 38, "to change to block cursor", kWindow);
  text(21, 38, "Ok", kWindow);
  window.hot_spots = kits::HotSpotsFromBytes(kCheckSpots);
  window.fields = {screen::PauseField()};
  return window;
}

}  // namespace

void ShowMouseCheck() {
  input::ClearKeyboard();
  if (!kits::Exchange().report.mouse_present) return;
  // Where no floating arrow can be drawn (a locale without UTF-8) there is nothing to ask about:
  // the pointer is the block, and the question waits for a start where the arrow can show.
  if (!kits::FloatingPointerPossible()) return;
  // Found in any letter case, as the other marker files are (a folder copied from a DOS disk).
  if (kits::MarkerFileExists("CHECKAKA") == 1) return;
  CreateEmpty("CHECKAKA");
  int key = 0;
  {
    std::unique_ptr<screen::OpenForm> window = OpenWindow(CheckWindow(), kCheckOptions);
    kits::RegisterHotSpots(kits::HotSpotsFromBytes(kCheckSpots), kCheckRow, kCheckColumn);
    // The window asks the user to try the mouse: a left click away from "Ok", or a key that
    // is no answer, is that trying. Only Enter or "Ok" (the arrow works) and Esc or the right
    // button (it does not) answer.
    for (;;) {
      kits::Exchange().requests.click_as_key = true;
      WaitForKeyWithPointer();
      key = input::CurrentKeyCode();
      if (key == key::Enter || key == key::CtrlEnter || key == key::Esc) break;
    }
  }
  if (key != key::Esc) return;
  CreateEmpty("NOAKAM");
  control::RestartAt(BailOut);
}

}  // namespace framework
