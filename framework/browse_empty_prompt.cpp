#include "framework/browse_empty_prompt.h"

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "platform/control/help_request.h"
#include "platform/control/program_control.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace framework {
namespace {

constexpr uint8_t kPromptAttr = screen::colour::Attr(screen::colour::White, screen::colour::Blue);
constexpr uint8_t kFrameAttr = screen::colour::Attr(screen::colour::Yellow, screen::colour::Blue);
constexpr uint8_t kButtonAttr =
    screen::colour::Attr(screen::colour::Black, screen::colour::LightGrey);
constexpr uint8_t kButtonShadowAttr =
    screen::colour::Attr(screen::colour::Black, screen::colour::Blue);
constexpr uint8_t kLowerHalfBlock = 0xDC;
constexpr uint8_t kUpperHalfBlock = 0xDF;
constexpr int kButtonRow = 9, kButtonColumn = 10, kButtonWidth = 7;

void DrawPrompt(screen::Window& prompt) {
  const screen::Rect& place = kEmptyPromptPlace;
  prompt.Clear(kPromptAttr);
  // The frame leaves the last column and row to the shadow.
  prompt.Box({1, 1, place.height - 1, place.width - 1}, screen::BoxStyle::Blocks, kFrameAttr);
  prompt.Write(3, 4, "This table is empty.", kPromptAttr);
  prompt.Write(4, 4, "Press INS to add", kPromptAttr);
  prompt.Write(5, 4, "the first record.", kPromptAttr);
  prompt.Write(6, 4, "Press ESC to exit.", kPromptAttr);
  prompt.Write(kButtonRow, kButtonColumn, "  Add  ", kButtonAttr);
  prompt.Put(kButtonRow, kButtonColumn + kButtonWidth, {kLowerHalfBlock, kButtonShadowAttr});
  prompt.Repeat(kButtonRow + 1, kButtonColumn + 1, kUpperHalfBlock, kButtonWidth,
                kButtonShadowAttr);
  kits::DrawShadow(place.row, place.column, place.height, place.width,
                   kits::kShadowRight | kits::kShadowBottom);
}

// The table window's spots, with the prompt's button added at its place relative to that window.
std::vector<screen::HotSpot> SpotsWhilePrompting(const screen::Rect& table_window,
                                                 std::vector<screen::HotSpot> spots) {
  spots.push_back({kEmptyPromptPlace.row + kButtonRow - table_window.row,
                   kEmptyPromptPlace.column + kButtonColumn - table_window.column, 1, kButtonWidth,
                   0});
  return spots;
}

bool ClickOnButton() {
  const kits::ClickPlace& click = kits::LastClick();
  return kEmptyPromptButtonArea.Contains(click.row, click.column);
}

}  // namespace

int ShowEmptyTablePrompt(const screen::Rect& table_window, uint8_t shadow_options,
                         const std::vector<screen::HotSpot>& table_spots) {
  for (;;) {
    int key;
    {
      // The shadow's column and row keep what lies beneath; the kit darkens them.
      screen::Window prompt(kEmptyPromptPlace,
                            {{1, kEmptyPromptPlace.width, kEmptyPromptPlace.height, 1},
                             {kEmptyPromptPlace.height, 1, 1, kEmptyPromptPlace.width}});
      DrawPrompt(prompt);
      // Nothing in the box takes typing: the cursor left by the table's fields would stand
      // alone in it.
      screen::Current().ShowCursor(false);
      // The prompt stands in for the table: the screen's menu words stay usable beneath it.
      kits::ClicksReachBeneath menu_words_stay;
      kits::RegisterHotSpots(SpotsWhilePrompting(table_window, table_spots), table_window.row,
                             table_window.column);
      kits::ClearMouseEvent();
      WaitForKeyWithPointer();
      key = input::CurrentKeyCode();
      // An Alt hot letter chooses its menu word as a click on it would.
      int16_t handled = 0;
      if (key >= key::Alt('A') && key <= key::Alt('Z')) kits::HandleKitHotKeys(handled);
      if (handled == 1) key = input::AskKey();
      SetText(HOTWORD, kits::Exchange().report.hot_word, kHotWordWidth);
    }
    kits::DrawShadow(table_window.row, table_window.column, table_window.height, table_window.width,
                     shadow_options);
    bool blank_word = Trimmed(HOTWORD).empty();
    if (key == key::Ins || key == key::PseudoAdd ||
        ((key == kits::kMouseEventKey || (key == key::PseudoHotWord && blank_word)) &&
         ClickOnButton())) {
      return kEmptyGoOn;
    }
    if (key == key::PseudoHotWord && !blank_word) {
      return kEmptyHotWord;
    }
    if (key == key::Esc || key == key::CtrlEsc || key == key::PseudoExit) return kEmptyLeave;
    if (key == key::PseudoQuit) control::RestartAt(BailOut);
    if (key == key::F(1)) {
      // The prompt stands for the screen, so its help is the screen's.
      control::ShowHelp();
      continue;
    }
    kits::Chirp();
  }
}

}  // namespace framework
