/*
 * Copies the record buffers into plain label fields and prints from that copy, so later changes to
 * the buffers do not alter the labels being sent.
 */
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
  dos::PrintRun print(environment, "Cassette labels");
  // One open-print-close cycle per label, so each copy reaches the printer whole.
  for (int copy = 1; copy <= copies && !print.Stopped(); ++copy) print.Send(LabelCopy(fields));
  // Reached also when the loop sent nothing, as with 0 copies, or ended early because the run was
  // stopped.
  return print.Finish();
}

}  // namespace sermora
