/*
 * Turns label fields into fixed-width texts through the shared label rules, so that drawing a new
 * preview covers the previous one.
 */
#include "sermora/label_preview.h"

#include "framework/center_text.h"

namespace sermora {

LabelPreview PreviewOf(const LabelFields& fields) {
  LabelPreview preview;
  preview.title = framework::CenteredText(fields.title, kPreviewLineWidth);
  preview.speaker = SpeakerLine(fields, kPreviewLineWidth);
  preview.set_word = SetWord(fields);
  preview.set_number = SetNumberText(fields.set_number);
  // Outside a set only the separator goes blank: "2" with an empty total still shows the 2.
  preview.separator = SetSeparator(fields);
  preview.set_total = SetNumberText(fields.set_total);
  preview.church = framework::CenteredText(fields.church, kPreviewLineWidth);
  preview.category = framework::CenteredText(fields.category, kPreviewCategoryWidth);
  return preview;
}

}  // namespace sermora
