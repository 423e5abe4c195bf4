// The help file and the current help topic: what F1 shows. Screens set the topic as they open;
// the calendar sets its own and puts the program's help file back when it closes.
#pragma once

#include <string>

namespace control {

// Names the help file ("SERMORA.HLP"); found later in the working directory or beside the program.
void SetHelpFile(const std::string& name);
const std::string& HelpFileName();

// Sets the topic F1 shows (blank-padded names are fine: blanks around a name are ignored).
void SetHelpTopic(const std::string& topic);
const std::string& HelpTopic();

}  // namespace control
