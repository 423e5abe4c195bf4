// The label preview on the main screen's cassette: the printed label's lines, centred in the
// narrower widths of the picture.
#pragma once

#include <string>

#include "sermora/label_text.h"

namespace sermora {

inline constexpr std::size_t kPreviewLineWidth = 35;
inline constexpr std::size_t kPreviewCategoryWidth = 20;

struct LabelPreview {
  std::string title;       // 35, centred
  std::string speaker;     // 35, speaker line centred
  std::string set_word;    // 3, "Set" or blanks
  std::string set_number;  // 2, as stored
  std::string separator;   // 1, "/" or a blank
  std::string set_total;   // 2, as stored
  std::string church;      // 35, centred
  std::string category;    // 20, centred
};

LabelPreview PreviewOf(const LabelFields& fields);

}  // namespace sermora
