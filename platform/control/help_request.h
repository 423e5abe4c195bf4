// F1: the help window for the current topic of the current help file.
#pragma once

namespace control {

// Shows the current help topic (HelpTopic()) of the help file (HelpFileName()), found in the
// working directory or beside the program, in the scrolling help window; a missing file or topic
// is said in the window instead. Returns when the user closes it.
void ShowHelp();

}  // namespace control
