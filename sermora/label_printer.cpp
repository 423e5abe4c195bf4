#include "sermora/label_printer.h"

#include <algorithm>
#include <vector>

#include "platform/dos/printer.h"
#include "sermora/label_bytes.h"
#include "sermora/records.h"

namespace sermora {

std::string StoredChurchName() {
  // Another station may have changed the name since this one read it.
  if (NAM.IsOpen()) {
    const std::vector<uint8_t> kept(NAM.Record().begin(), NAM.Record().end());
    if (!NAM.Get(kChurchNameRecord).ok()) std::copy(kept.begin(), kept.end(), NAM.Record().begin());
  }
  return NAM.NAME.GetString();
}

LabelFields CurrentLabelFields() { return TapeLabelFields(StoredChurchName()); }

LabelFields TapeLabelFields(const std::string& church) {
  LabelFields fields;
  fields.title = TAP.TITLE.GetString();
  fields.speaker = TAP.SPEAKER.GetString();
  fields.date = TAP.DATE;
  fields.time = TAP.TIME.GetString();
  fields.set_number = TAP.SETNO1.GetString();
  fields.set_total = TAP.SETNO2.GetString();
  fields.category = TAP.CATEGORY.GetString();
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
    for (int n = 1; n <= copies_each && !print.Stopped(); ++n) print.Send(copy);
  }
  return print.Finish();
}

}  // namespace sermora
