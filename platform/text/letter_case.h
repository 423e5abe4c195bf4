// Names and key values that match whatever their letter case: file names on a disk that kept
// them as typed, help topics, field and key names.
#pragma once

#include <string_view>

namespace text {

// True when a and b hold the same bytes once letters are taken in one case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace text
