// The global keys every Sermora screen honours on an accepted event before its own dispatch.
#pragma once

namespace sermora {

// Runs the program's own hot words and then the mouse kit's for the event just accepted (key, its
// key); true when one of them took the event, which the screen then ignores.
bool GlobalKeysTookEvent(int key);

// Makes F1 (help) and F9 (calendar) end the accept step in entry fields too, where other
// function keys are ignored, so that forms can honour them. A table clears its ending keys at
// every turn, so a form calls this again after a table it opened has closed.
void AlertHelpAndCalendarKeys();

// F1 shows the help of the current topic; F9 goes to the global hot keys, which open the
// calendar. True when key was one of them.
bool HandleHelpOrCalendarKey(int key);

}  // namespace sermora
