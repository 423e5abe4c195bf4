// The byte stream of one printed cassette label for Epson ESC/P dot-matrix printers. Each copy
// moves the paper by exactly 12 lines, the pitch of a continuous label strip.
#pragma once

#include <string>

#include "sermora/label_text.h"

namespace sermora {

inline constexpr std::size_t kLabelBlockSize = 236;
inline constexpr std::size_t kLabelCopySize = 241;

// Widths of the printed lines.
inline constexpr std::size_t kPrintedTitleWidth = 42;
inline constexpr std::size_t kPrintedSpeakerWidth = 62;
inline constexpr std::size_t kPrintedChurchWidth = 42;

// The label block: margins, pitches and the five label lines with their control codes.
std::string LabelBlock(const LabelFields& fields);

// One copy as it goes to the printer: CR CR, the label block, CR CR CR.
std::string LabelCopy(const LabelFields& fields);

}  // namespace sermora
