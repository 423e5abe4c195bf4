/*
 * Corrects the recorded accept field where needed, then hands every idle call on to MOUSEIDLE.
 */
#include "deckrun/idle_adapter.h"

#include "framework/globals.h"
#include "framework/mouse_idle.h"
#include "platform/input/input.h"
#include "platform/screen/open_form.h"

namespace deckrun {

void DeckrunIdle() {
  screen::OpenForm* form = screen::OpenForm::Top();
  // With no form open or no accept step under way there is no field to correct, and MOUSEIDLE runs
  // straight away.
  if (form != nullptr && framework::ACCEPT_ACTIVE != 0 && framework::ACCEPT_FIELD != 0) {
    screen::FieldKind kind = form->Kind(framework::ACCEPT_FIELD);
    if (kind == screen::FieldKind::Display || kind == screen::FieldKind::Hidden) {
      framework::ACCEPT_FIELD = static_cast<int16_t>(form->CurrentField());
    }
  }
  framework::MOUSEIDLE();
}

void InstallDeckrunIdle() { input::SetIdleProcedure(DeckrunIdle, 0); }

}  // namespace deckrun
