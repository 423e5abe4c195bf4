// Sending cassette labels to the printer.
#pragma once

#include "platform/dos/environment.h"
#include "sermora/label_text.h"

namespace sermora {

// The label fields of the tape in the TAPES record buffer with the church name in the NAME
// record buffer, as they are now.
LabelFields CurrentLabelFields();

// Sends copies identical labels as one print: to a raw printer each copy is its own print job of
// one copy's bytes, to a PDF printer all copies are one document of one page (or label) each. A
// copy count of 0 or less sends nothing. A copy the printer refuses is left to the printer-error
// window: Fail or Ignore goes on with the next copy, Abort (or giving up while the printer keeps
// the program waiting) sends no more. Returns the number of copies delivered.
int SendLabels(int copies, const LabelFields& fields,
               const dos::Environment& environment = dos::CurrentEnvironment());

}  // namespace sermora
