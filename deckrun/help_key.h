// F1 on Deckrun's screens: the report table, the definition form and the two print dialogs all
// show the help topic in force (the report menu's) the same way.
#pragma once

namespace deckrun {

// Makes F1 end the accept step, so that the screen sees it. Call it where the screen sets up
// the ending keys of its next step.
void AlertHelpKey();

// When key is F1: shows the help topic in force and, when field_again is not 0, selects that
// field again so that the screen goes on where it was; returns true. Any other key: returns
// false and does nothing.
bool ShowHelpOnF1(int key, int field_again = 0);

}  // namespace deckrun
