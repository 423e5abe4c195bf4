/*
 * Joins the help context to the help window; file, topic and program folder are read afresh for
 * each view.
 */
#include "platform/control/help_request.h"

#include "platform/control/help_context.h"
#include "platform/dos/environment.h"
#include "platform/help/help_view.h"
#include "platform/help/help_window.h"

namespace control {

void ShowHelp() {
  help::HelpView view = help::HelpView::ForTopic(HelpFileName(), HelpTopic(),
                                                 dos::CurrentEnvironment().ProgramFolder());
  help::ShowHelpWindow(view);
}

}  // namespace control
