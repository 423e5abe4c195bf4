#include "sermora/label_printer.h"

#include "platform/dos/printer.h"
#include "sermora/label_bytes.h"
#include "sermora/records.h"

namespace sermora {

LabelFields CurrentLabelFields() {
  LabelFields fields;
  fields.title = TAP.TITLE.GetString();
  fields.speaker = TAP.SPEAKER.GetString();
  fields.date = TAP.DATE;
  fields.time = TAP.TIME.GetString();
  fields.set_number = TAP.SETNO1.GetString();
  fields.set_total = TAP.SETNO2.GetString();
  fields.category = TAP.CATEGORY.GetString();
  fields.church = NAM.NAME.GetString();
  return fields;
}

int SendLabels(int copies, const LabelFields& fields, const dos::Environment& environment) {
  int delivered = 0;
  for (int copy = 1; copy <= copies; ++copy) {
    // One open-print-close cycle per label, so each copy reaches the printer whole.
    dos::PrintJob job(environment);
    job.Write(LabelCopy(fields));
    if (job.Release().delivered) ++delivered;
  }
  return delivered;
}

}  // namespace sermora
