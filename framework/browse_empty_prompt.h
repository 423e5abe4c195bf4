// The prompt a browse table shows while it has nothing to show (ShowEmptyTablePrompt).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen/form.h"
#include "platform/screen/screen.h"

namespace framework {

inline constexpr int kEmptyGoOn = 0;     // go on as an add (as the ADD pseudo-key would)
inline constexpr int kEmptyHotWord = 1;  // handle as a hot word (pseudo-key 12, HOTWORD set)
inline constexpr int kEmptyLeave = 2;    // leave the table

// Where the prompt stands on the screen, and the screen area a click on its button counts in.
inline constexpr screen::Rect kEmptyPromptPlace{7, 27, 12, 27};
inline constexpr screen::Rect kEmptyPromptButtonArea{14, 35, 3, 13};

// Shows "This table is empty." with its Add button over the table's window and waits for a key
// or a click, with the table window's hot spots still clickable. Ins, the word "ADD" or a click
// on the button: kEmptyGoOn. A hot word (pseudo-key 12): kEmptyHotWord. Esc, Ctrl-Esc or EXIT:
// kEmptyLeave. QUIT ends the program. Any other key chirps and waits again. The prompt closes
// before it returns and the table window's shadow is drawn again.
// table_window: the table window's screen rectangle; shadow_options: its OpenWindow options;
// table_spots: its hot spots (window coordinates).
int ShowEmptyTablePrompt(const screen::Rect& table_window, uint8_t shadow_options,
                         const std::vector<screen::HotSpot>& table_spots);

}  // namespace framework
