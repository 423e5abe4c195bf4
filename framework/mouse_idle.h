// What happens while the program waits for a key (IdleWhileWaiting): the mouse kit's clicks and
// clock-driven work, the screen blanker and the both-Shift-keys diagnostic.
#pragma once

#include <functional>

#include "framework/accept_step.h"

namespace framework {

// The idle procedure, for the accept step whose state it is handed (a form may be waiting in it
// or not). Returns only when a key is waiting; sets LAST_KEY_TIME to the time of day it returns
// at and the state's highlight_field to -1. When the cursor left the field the step started on
// while the form waits (the mouse kit moved it), marks mouse_moved_cursor and stuffs the
// mouse-jump pseudo-key.
void IdleWhileWaiting(AcceptState& accept);

// The idle procedure to install (input::SetIdleProcedure) for the accept step's state.
std::function<void()> IdleProcedureFor(AcceptState& accept);

// Makes Space end the accept step while the current field is a check box or radio button
// (TOGGLE_FIELDS), so that Space toggles it, and takes that back on any other field so that
// Space can be typed there. A Space that the screen itself made an ending key stays one.
void AlertSpaceOnToggleField();

// Forgets the once-a-second and once-a-minute clocks of the idle loop (tests, restarts).
void ResetIdleClocks();

}  // namespace framework
