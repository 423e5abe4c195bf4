// The help window on the screen: the view's text in a framed window that scrolls.
#pragma once

#include "platform/help/help_view.h"

namespace help {

// Shows the view until a key closes it (see HelpView::HandleKey), redrawing as it scrolls. The
// frame carries the title, and "PgUp" / "PgDn" where there is more text above / below (the mouse
// kit makes those words clickable). The screen beneath, the cursor and the current key code are
// as they were afterwards.
void ShowHelpWindow(HelpView& view);

}  // namespace help
