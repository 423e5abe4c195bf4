// What happens while the program waits for a key (IdleWhileWaiting): the mouse kit's clicks and
// clock-driven work, the screen blanker and the both-Shift-keys diagnostic.
#pragma once

namespace framework {

// The idle procedure. Returns only when a key is waiting; sets LAST_KEY_TIME to the time of day
// it returns at and HILITE_FIELD to -1.
void IdleWhileWaiting();

// Makes Space end the accept step while the current field is a check box or radio button
// (TOGGLE_FIELDS), so that Space toggles it, and takes that back on any other field so that
// Space can be typed there. A Space that the screen itself made an ending key stays one.
void AlertSpaceOnToggleField();

// Forgets the once-a-second and once-a-minute clocks of the idle loop (tests, restarts).
void ResetIdleClocks();

}  // namespace framework
