#include <string>

#include "framework/file_failure_text.h"
#include "framework/globals.h"
#include "framework/update_form.h"
#include "platform/control/stop_window.h"
#include "platform/store/error_code.h"
#include "sermora/dialog_layouts.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"

namespace sermora {

void ChurchNameForm() {
  const store::Status found = NAME.Get(kChurchNameRecord);
  if (!found.ok() && found.code() != platform::error::kRecordNotFound) {
    // A name that is there but cannot be read (a damaged slot) is not replaced by a second record
    // that the main screen would never read.
    control::Stop(framework::FileFailureText(found, "Name"));
    return;
  }
  if (!found.ok()) {
    // First use: the single record is made from the buffer (blank when nothing was read).
    const store::Status added = NAME.Add();
    if (!added.ok()) {
      control::Stop(framework::FileFailureText(added, "Name"));
      return;
    }
  }
  HelpTopicScope help("005");
  framework::UpdateFormSetup setup;
  setup.window = NameFormLayout();
  setup.record_name = "Church Name";
  setup.procedure_name = "NAMEF1";
  setup.file = &NAME;
  setup.first_data_field = name_field::kName;
  setup.field_completed = [](framework::UpdateForm&, int, int key) {
    HandleHelpOrCalendarKey(key);
  };
  AlertHelpAndCalendarKeys();
  framework::UpdateForm form(std::move(setup));
  // Whatever happened in the form, the buffer shows the name as it is stored now; when that
  // cannot be read, a blank name rather than one that was never stored, and the user is told.
  if (form.Run(framework::kActionChange).done()) return;
  const store::Status read = NAME.Get(kChurchNameRecord);
  if (!read.ok()) {
    NAME.ClearRecord();
    control::Stop(framework::FileFailureText(read, "Name"));
  }
}

}  // namespace sermora
