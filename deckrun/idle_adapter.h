// A local adapter over the framework's idle procedure, until the accept step records the field
// it really waits on: an accept step that starts on a display field (the report table's locator)
// is passed on to the next field at once, and the idle procedure would take that for a mouse
// move and stuff keys that open the definition form by themselves.
#pragma once

namespace deckrun {

// MOUSEIDLE, after ACCEPT_FIELD has been brought to the field the accept step waits on when it
// names a display or hidden field of the form in front.
void DeckrunIdle();

// Makes DeckrunIdle the idle procedure (interval 0), in place of MOUSEIDLE.
void InstallDeckrunIdle();

}  // namespace deckrun
