/*
 * Builds the description from which the framework runs Sermora, and attaches the screen to the
 * caller's terminal for the length of that run.
 */
#include "sermora/sermora_program.h"

#include "framework/calendar.h"
#include "framework/mouse_check.h"
#include "platform/screen/screen.h"
#include "sermora/records.h"
#include "sermora/screens.h"
#include "sermora/sermora_globals.h"

namespace sermora {

const framework::ProgramDescription& SermoraProgram() {
  // The lambda runs on the first call only. Later calls return the same object, so the returned
  // reference stays valid.
  static const framework::ProgramDescription program = [] {
    framework::ProgramDescription description;
    description.help_file = "SERMORA.HLP";
    description.keep_screen_on_reset = true;
    description.files = {{&TAPES, "Tapes"}, {&CATEGORY, "Category"}, {&NAME, "Name"}};
    // CALENDAR_DATE is looked up when the hot word is used, so the calendar gets its current
    // value, not the one from start-up.
    description.hot_words = {{"F9_KEY", [] { framework::ShowCalendar(CALENDAR_DATE); }}};
    description.blanker_title = "Sermora!";
    description.first_screens = {framework::ShowMouseCheck, MainScreen};
    return description;
  }();
  return program;
}

int SermoraMain(term::Backend& terminal) {
  screen::AttachBackend(&terminal);
  const int exit_code = framework::RunProgram(SermoraProgram());
  screen::AttachBackend(nullptr);
  return exit_code;
}

}  // namespace sermora
