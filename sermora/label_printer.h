// Sending cassette labels to the printer.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/environment.h"
#include "sermora/label_text.h"

namespace sermora {

// The church name as NAME.DAT holds it now, read again into the NAME record buffer (a change by
// another station shows at once). When it cannot be read, the name the buffer holds stays.
std::string StoredChurchName();

// The label fields of the tape in the TAPES record buffer with the church name as stored now.
LabelFields CurrentLabelFields();
// The same with the church name given.
LabelFields TapeLabelFields(const std::string& church);

// Sends copies identical labels as one print: to a raw printer each copy is its own print job of
// one copy's bytes, to a PDF printer all copies are one document of one page (or label) each. A
// copy count of 0 or less sends nothing. A copy the printer refuses is left to the printer-error
// window: Fail or Ignore goes on with the next copy, Abort (or giving up while the printer keeps
// the program waiting) sends no more. Returns the number of copies delivered.
int SendLabels(int copies, const LabelFields& fields,
               const dos::Environment& environment = dos::CurrentEnvironment());

// The labels of many tapes as one print, in their order, copies_each of each: to a raw printer
// every copy is its own job of the same bytes as a single label, to a PDF printer all of them
// are one document whose sheets fill up. Failures as in SendLabels. Returns the copies delivered.
int SendLabelsOf(const std::vector<LabelFields>& labels, int copies_each,
                 const dos::Environment& environment = dos::CurrentEnvironment());

}  // namespace sermora
