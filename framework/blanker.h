// The screen blanker (RunScreenBlanker): after five minutes without a key the screen goes blank and
// a small box with the title and the time moves about every three seconds until a key or a mouse
// button is pressed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace framework {

// Called once a second by the idle loop. Returns at once unless the blank delay (300 seconds
// unless changed below) or more has passed since LAST_KEY_TIME (counted across midnight), the
// kit's debug mode is off and the kit does not suppress blanking. When it blanks it returns
// after the key (or button) that ended the blanking, which it takes so that the screen
// underneath never sees it; LAST_KEY_TIME is then the time it returned, and the screen is as it
// was, the kit's click-as-key request included.
void RunScreenBlanker(std::string_view title = {});

// The random whole numbers the box placement uses: a number from low to high inclusive. Tests
// install their own; an empty function goes back to the built-in generator.
void SetBlankerRandom(std::function<int(int low, int high)> random);

// The idle seconds before the screen blanks. A test build of the program shortens it so that a
// real terminal shows the blanker without five minutes' wait; 0 or less goes back to the 300.
void SetBlankDelaySeconds(int32_t seconds);

}  // namespace framework
