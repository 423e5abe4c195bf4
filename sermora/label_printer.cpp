/*
 * Builds label texts from the TAPES and NAME record buffers and sends the finished bytes copy by
 * copy within one print run. A single tape goes the same way, as a list of one.
 */
#include "sermora/label_printer.h"

#include <algorithm>
#include <vector>

#include "platform/dos/printer.h"
#include "sermora/label_bytes.h"
#include "sermora/records.h"

namespace sermora {

std::string StoredChurchName() {
  // Another station may have changed the name since this one read it.
  if (NAME.IsOpen()) {
    // The read goes into this same buffer, so the old bytes are kept to put back if it fails.
    const std::vector<uint8_t> kept(NAME.Record().begin(), NAME.Record().end());
    if (!NAME.Get(kChurchNameRecord).ok())
      std::copy(kept.begin(), kept.end(), NAME.Record().begin());
  }
  return NAME.NAME.GetString();
}

LabelFields CurrentLabelFields() { return TapeLabelFields(StoredChurchName()); }

LabelFields TapeLabelFields(const std::string& church) {
  LabelFields fields;
  fields.title = TAPES.TITLE.GetString();
  fields.speaker = TAPES.SPEAKER.GetString();
  fields.date = TAPES.DATE;
  fields.time = TAPES.TIME.GetString();
  fields.set_number = TAPES.SETNO1.GetString();
  fields.set_total = TAPES.SETNO2.GetString();
  fields.category = TAPES.CATEGORY.GetString();
  fields.church = church;
  return fields;
}

int SendLabels(int copies, const LabelFields& fields, const dos::Environment& environment) {
  return SendLabelsOf({fields}, copies, environment);
}

int SendLabelsOf(const std::vector<LabelFields>& labels, int copies_each,
                 const dos::Environment& environment) {
  dos::PrintRun print(environment, "Cassette labels");
  // One open-print-close cycle per label, so each copy reaches the printer whole.
  for (const LabelFields& fields : labels) {
    const std::string copy = LabelCopy(fields);
    // Stopped is asked before each copy; while the run stays stopped, the remaining labels are
    // still composed but not sent.
    for (int n = 1; n <= copies_each && !print.Stopped(); ++n) print.Send(copy);
  }
  return print.Finish();
}

}  // namespace sermora
