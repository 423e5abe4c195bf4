/*
 * Brings up help from a screen in two steps: AlertHelpKey before the accept step, ShowHelpOnF1
 * with the key that ended it.
 */
#include "deckrun/help_key.h"

#include "platform/control/help_request.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"

namespace deckrun {

void AlertHelpKey() { screen::AddEndingKey(key::F(1)); }

bool ShowHelpOnF1(int key, int field_again) {
  if (key != key::F(1)) return false;
  control::ShowHelp();
  if (field_again != 0) screen::SelectField(field_again);
  return true;
}

}  // namespace deckrun
