// Centring a text in a fixed width, as every screen and label of both programs centres.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace framework {

// Cuts or blank-pads text to width, drops its leading blanks and moves it right by
// (width - used + 1) / 2, where used is the position of its last non-blank character; so the
// spare width is split with the larger half on the left. Always returns exactly width characters.
std::string CenteredText(std::string_view text, std::size_t width);

}  // namespace framework
