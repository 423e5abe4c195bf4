// Sending cassette labels to the printer.
#pragma once

#include "platform/dos/environment.h"
#include "sermora/label_text.h"

namespace sermora {

// The label fields of the tape in the TAPES record buffer with the church name in the NAME
// record buffer, as they are now.
LabelFields CurrentLabelFields();

// Sends copies identical labels, each as its own print job of one copy's bytes; a copy count of
// 0 or less sends nothing. A copy the printer refuses is left to the printer-error window; the
// next copy is tried all the same. Returns the number of copies delivered.
int SendLabels(int copies, const LabelFields& fields,
               const dos::Environment& environment = dos::CurrentEnvironment());

}  // namespace sermora
