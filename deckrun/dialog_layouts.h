// The windows of Deckrun's print path as form data: the Print Direction dialog and the Date Range
// dialog. Coordinates are window-relative; each window's declared size includes its one-column,
// one-row shadow.
#pragma once

#include <cstdint>

#include "platform/screen/form.h"

namespace deckrun {

// Field numbers of the Print Direction dialog.
namespace print_field {
inline constexpr int kOpening = 1;
inline constexpr int kDestination = 2;
inline constexpr int kCompletion = 3;
}  // namespace print_field

// Field numbers of the Date Range dialog.
namespace date_field {
inline constexpr int kOpening = 1;
inline constexpr int kStart = 2;
inline constexpr int kEnd = 3;
inline constexpr int kCompletion = 4;
inline constexpr int kCommands = 5;
inline constexpr int kMessage = 6;
}  // namespace date_field

// 38 by 11 (39 by 12 with the shadow), white on blue; the destination field is bound to
// PRINT_DESTINATION.
screen::FormLayout PrintDirectionLayout();

// 32 by 8 (33 by 9 with the shadow), white on cyan; the two date fields show the six-digit
// working numbers through ##/##/##.
screen::FormLayout DateRangeLayout(int32_t& start_entry, int32_t& end_entry);

}  // namespace deckrun
