// What happens while the program waits for a key (MOUSEIDLE): the mouse kit's clicks and
// clock-driven work, the screen blanker, the both-Shift-keys diagnostic and giving up the time
// slice.
#pragma once

namespace framework {

// The idle procedure. Returns only when a key is waiting; sets LAST_KEY_TIME to the time of day
// it returns at and HILITE_FIELD to -1.
void MOUSEIDLE();

// Gives up the processor time slice as the host expects: interrupt 2Fh (AX 1680h) under a
// windowing host or OS/2, interrupt 15h (AX 1000h) under a multitasker, nothing otherwise.
void ReleaseTimeSlice();

// Forgets the once-a-second and once-a-minute clocks of the idle loop (tests, restarts).
void ResetIdleClocks();

}  // namespace framework
