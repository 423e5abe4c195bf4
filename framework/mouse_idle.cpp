/*
 * Does the background work while the program waits for a key: it repaints menu letters, runs the
 * once-a-second and once-a-minute steps and passes mouse events on. The clocks are shared by all
 * waits, so their rhythm carries over from one wait to the next. What belongs to the current
 * accept step comes in through an AcceptState, which is also updated here.
 */
#include "framework/mouse_idle.h"

#include <optional>
#include <string>

#include "framework/blanker.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/menus.h"
#include "platform/control/stop_window.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/bios_memory.h"
#include "platform/dos/environment.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {

namespace {

constexpr int kShiftHoldSeconds = 3;
constexpr int32_t kOneSecond = 100;

struct IdleClocks {
  // Empty means that the step is due at once, as after ResetIdleClocks.
  std::optional<int32_t> last_second;
  std::optional<std::string> last_minute;
};

IdleClocks& Clocks() {
  static IdleClocks clocks;
  return clocks;
}

void OnceASecond(const AcceptState& accept) {
  if (dos::BothShiftKeysDown()) {
    // The count starts again from zero on reaching the limit, so holding the keys longer needs
    // another full count before the next stop.
    if (++BOTH_SHIFTS_HELD_SECONDS == kShiftHoldSeconds) {
      BOTH_SHIFTS_HELD_SECONDS = 0;
      control::Stop(std::string(Trimmed(accept.form_name)) +
                    "/Minimum Memory = " + std::to_string(LOWEST_FREE_MEMORY));
    }
  } else {
    BOTH_SHIFTS_HELD_SECONDS = 0;
  }
  kits::OnEachSecond();
  RunScreenBlanker(Program().blanker_title);
  std::string minute = dates::FormatTimeOfDay(dates::TimeOfDay(), false);
  // Comparing the formatted text makes the minute step run when that text changes, and on the
  // first pass.
  if (Clocks().last_minute != minute) {
    Clocks().last_minute = minute;
    kits::OnEachMinute();
  }
}

// Milliseconds until the once-a-second step is due again (more than a second after it ran).
int UntilNextSecondMs(int32_t last_second) {
  int32_t elapsed = dates::ElapsedHundredths(last_second, dates::TimeOfDay());
  // The step needs more than 100 hundredths, hence the extra one: 30 elapsed leaves 71, a wait of
  // 710 ms. When nothing is left the wait is still 10 ms, never zero or negative.
  int32_t remaining = kOneSecond + 1 - elapsed;
  return remaining < 1 ? 10 : remaining * 10;
}

}  // namespace

void ResetIdleClocks() { Clocks() = IdleClocks{}; }

void AlertSpaceOnToggleField() {
  // Remembers that Space was added here, so a Space that was already an ending key is not taken
  // away on leaving the toggle field.
  static bool space_added = false;
  bool toggle = IsToggleField(screen::CurrentField());
  if (toggle && !screen::IsAlerted(' ')) {
    screen::AddEndingKey(' ');
    space_added = true;
  } else if (!toggle && space_added) {
    if (screen::IsAlerted(' ')) screen::RemoveEndingKey(' ');
    space_added = false;
  }
}

void IdleWhileWaiting(AcceptState& accept) {
  AlertSpaceOnToggleField();
  if (kits::Exchange().report.highlight_field != accept.highlight_field &&
      accept.highlight_field != 0) {
    accept.highlight_field = kits::Exchange().report.highlight_field;
    if (kits::Exchange().report.marks_need_redraw) kits::RedrawToggleMarks();
    HighlightMenuLetters(std::nullopt);
  }
  if (accept.waiting) {
    BOTH_SHIFTS_HELD_SECONDS = 0;
    int64_t free_memory = dos::FreeMemory();
    if (free_memory < LOWEST_FREE_MEMORY) LOWEST_FREE_MEMORY = static_cast<int32_t>(free_memory);
  }
  kits::ShowMousePointer();
  for (;;) {
    if (accept.start_field != 0 && accept.waiting && screen::CurrentField() != accept.start_field &&
        !accept.mouse_moved_cursor) {
      // Raised before the key is stuffed, so further turns of the loop do not stuff it again.
      accept.mouse_moved_cursor = true;
      input::StuffKey(key::PseudoMouseJump);
    }
    int32_t now = dates::TimeOfDay();
    if (!Clocks().last_second ||
        dates::ElapsedHundredths(*Clocks().last_second, now) > kOneSecond) {
      // Stamped with the time read before the step, so the step's own duration counts towards the
      // next second.
      Clocks().last_second = now;
      OnceASecond(accept);
    }
    kits::TranslateMouseEvents();
    // Nothing is due before the next once-a-second step: the wait blocks until then, unless a
    // key or the mouse comes first.
    if (input::WaitForKey(UntilNextSecondMs(*Clocks().last_second))) break;
  }
  if (accept.waiting) kits::HideMousePointer();
  LAST_KEY_TIME = dates::TimeOfDay();
  // Drops the remembered field, so the next call compares the kit's report with -1 instead of an
  // old number.
  accept.highlight_field = -1;
  HighlightMenuLetters(std::nullopt);
}

// The returned procedure holds accept by reference, so accept must outlive it.
std::function<void()> IdleProcedureFor(AcceptState& accept) {
  return [&accept] { IdleWhileWaiting(accept); };
}

}  // namespace framework
