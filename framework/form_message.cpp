/*
 * Writes the action prompt into the shared MESSAGE_LINE and supplies the binding through which a
 * form shows that line.
 */
#include "framework/form_message.h"

#include <string>

#include "framework/center_text.h"
#include "framework/form_action.h"
#include "framework/globals.h"

namespace framework {

void SetFormActionMessage(int16_t action, std::string_view record_name) {
  std::string name(Trimmed(record_name));
  std::string text;
  switch (action) {
    case kActionAdd:
      text = name + " will be Added";
      break;
    case kActionChange:
      text = name + " will be Changed";
      break;
    case kActionDelete:
      text = "Press Enter to Delete " + name;
      break;
    default:
      return;
  }
  MESSAGE_LINE = CenteredText(text, kMessageLineWidth);
}

screen::Binding MessageLineBinding() {
  // The text is read at each call, so later writes to MESSAGE_LINE show without a new binding; the
  // empty setter drops what it is given.
  return screen::Binding{[] { return CenteredText(MESSAGE_LINE, kMessageLineWidth); },
                         [](std::string_view) {}, nullptr, nullptr};
}

}  // namespace framework
