// A box that tells the user why something was not done, and waits until it has been read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckrun {

// The message broken into lines of at most width characters, at blanks where it can.
std::vector<std::string> WrapText(std::string_view message, std::size_t width);

// Opens the box with the title and the message over the screen, beeps, waits for one key or
// click (WaitForKeyWithPointer) and closes it again.
void ShowNotice(std::string_view title, std::string_view message);

}  // namespace deckrun
