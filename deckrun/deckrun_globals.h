// Deckrun's own program-wide variables.
#pragma once

#include <cstddef>
#include <string>

namespace deckrun {

inline constexpr std::size_t kDestinationWidth = 12;

// 12 blanks: where the report goes, typed in the Print Direction dialog and read by the run.
// Blank: the report's printer port; "S": the screen; any other text: a file of that name.
extern std::string PRINT_DESTINATION;

// Puts every variable above back to its start value (tests use it).
void ResetDeckrunGlobals();

}  // namespace deckrun
