// The paper a print queue is set up for, as the print service's lpoptions reports its default,
// so that labels through the queue go on sheets of that paper instead of a strip page that the
// service would fit, rotated, into the middle of the sheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/environment.h"
#include "platform/pdf/printed_paper_pdf.h"

namespace dos {

// Letter or A4 from what `lpoptions -l` says (the default, marked with '*', of PageSize or
// media); nullopt for any other paper, or when lpoptions is missing, fails or takes too long.
std::optional<pdf::PageLayout> QueueDefaultSheet(const std::string& queue,
                                                 const Environment& environment);

// The sheet of a paper name as the print service spells it (A4, iso_a4_210x297mm, Letter,
// na_letter_8.5x11in, with or without a variant such as ".Borderless"); nullopt for others.
std::optional<pdf::PageLayout> SheetOfPaperName(std::string_view name);

// How long lpoptions may take before the queue's paper counts as unknown.
inline constexpr int kQueuePaperWaitMs = 5000;

}  // namespace dos
