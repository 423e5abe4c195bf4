/*
 * Covers the whole screen with a blank window once the keyboard has been idle long enough, and
 * moves a small box about on it until a key ends the wait. RunScreenBlanker does all of this in
 * one blocking call: it returns only after closing its windows. The random source and the delay
 * live in function-local statics that the two setters write, so a change counts from the next time
 * they are read.
 */
#include "framework/blanker.h"

#include <memory>
#include <random>
#include <string>

#include "framework/block_frame.h"
#include "framework/center_text.h"
#include "framework/globals.h"
#include "platform/dates/time_of_day.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/window.h"

namespace framework {

namespace {

constexpr int kBoxHeight = 4;
constexpr int kBoxWidth = 54;
// The box width less a border and a blank column on each side, 54 - 4, so the title fills columns
// 3 to 52.
constexpr int kTitleWidth = 50;

std::function<int(int, int)>& RandomSource() {
  static std::function<int(int, int)> source;
  return source;
}

int32_t& BlankDelaySeconds() {
  static int32_t seconds = kBlankDelaySeconds;
  return seconds;
}

int RandomBetween(int low, int high) {
  if (RandomSource()) return RandomSource()(low, high);
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(low, high)(generator);
}

// The moving box at a random place in a random colour.
std::unique_ptr<screen::Window> OpenBox(std::string_view title) {
  int row = RandomBetween(1, 22);
  int column = RandomBetween(1, 35);
  // Starts at 1, so the box never gets background 0, which the blank screen behind it has.
  int background = RandomBetween(1, 7);
  uint8_t attr = screen::colour::Attr(screen::colour::White, static_cast<uint8_t>(background));
  auto box = std::make_unique<screen::Window>(screen::Rect{row, column, kBoxHeight, kBoxWidth});
  box->Clear(attr);
  box->Put(1, 1, {kFullBlock, attr});
  box->Repeat(1, 2, kUpperHalfBlock, kBoxWidth - 2, attr);
  box->Put(1, kBoxWidth, {kFullBlock, attr});
  for (int r = 2; r <= 3; ++r) {
    box->Put(r, 1, {kLeftHalfBlock, attr});
    box->Put(r, kBoxWidth, {kRightHalfBlock, attr});
  }
  box->Put(4, 1, {kFullBlock, attr});
  box->Repeat(4, 2, kLowerHalfBlock, kBoxWidth - 2, attr);
  box->Put(4, kBoxWidth, {kFullBlock, attr});
  if (!title.empty()) box->Write(2, 3, CenteredText(title, kTitleWidth), attr);
  box->Write(3, 3, "Press any Key or Mouse Button to Continue", attr);
  // Read once per box, so the time shown changes only when the box moves.
  box->Write(3, 46, dates::FormatTimeOfDay(dates::TimeOfDay(), true), attr);
  return box;
}

}  // namespace

void SetBlankerRandom(std::function<int(int, int)> random) { RandomSource() = std::move(random); }

void SetBlankDelaySeconds(int32_t seconds) {
  BlankDelaySeconds() = seconds > 0 ? seconds : kBlankDelaySeconds;
}

void RunScreenBlanker(std::string_view title) {
  if (kits::Exchange().report.debug_mode) return;
  int32_t idle = dates::ElapsedHundredths(LAST_KEY_TIME, dates::TimeOfDay());
  // Whole seconds: with a delay of 300, 29999 hundredths gives 299 and returns, 30000 goes on to
  // blank.
  if (idle / 100 < BlankDelaySeconds()) return;
  if (kits::Exchange().report.blanking_suppressed) return;

  // A wait underneath (the mouse check, the required box) may have asked for clicks as keys;
  // hiding the pointer and the blanking's own click take that away, so it is given back after.
  bool caller_click_as_key = kits::Exchange().requests.click_as_key;
  kits::HideMousePointer();
  screen::Screen& screen = screen::Current();
  bool cursor_was_visible = screen.CursorVisible();
  screen::Window blank(screen::Rect{1, 1, screen::kRows, screen::kColumns});
  blank.Clear(0x00);
  screen.ShowCursor(false);
  kits::Exchange().requests.click_as_key = true;
  // Counting from now leaves the screen entirely blank for one interval before the first box.
  int32_t last_move = dates::TimeOfDay();
  std::unique_ptr<screen::Window> box;
  for (;;) {
    int32_t now = dates::TimeOfDay();
    if (dates::ElapsedHundredths(last_move, now) > kBoxMoveIntervalHundredths) {
      last_move = now;
      // Closes the old box first; the assignment alone would open the new one while the old still
      // stood.
      box.reset();
      box = OpenBox(title);
    }
    kits::TranslateMouseEvents();
    // Nothing changes on the blank screen before the box moves again.
    int32_t until_move =
        kBoxMoveIntervalHundredths + 1 - dates::ElapsedHundredths(last_move, dates::TimeOfDay());
    // The 1 added above matches the strict comparison: waking exactly at the interval would not
    // move the box yet. Times 10 turns hundredths into milliseconds, with 10 as the least wait.
    if (input::WaitForKey(until_move < 1 ? 10 : until_move * 10)) break;
  }
  box.reset();
  input::AskKey();  // the key that ended the blanking is not for the screen underneath
  LAST_KEY_TIME = dates::TimeOfDay();
  // Closed here, not at the end of the scope, so the screen underneath is back before cursor and
  // pointer return.
  blank.Close();
  screen.ShowCursor(cursor_was_visible);
  kits::ShowMousePointer();
  kits::Exchange().requests.click_as_key = caller_click_as_key;
}

}  // namespace framework
