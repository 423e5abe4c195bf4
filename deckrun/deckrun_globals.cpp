/*
 * Holds the report destination, which starts as a full width of blanks and is reset to that.
 */
#include "deckrun/deckrun_globals.h"

namespace deckrun {

namespace {

std::string NoDestination() { return std::string(kDestinationWidth, ' '); }

}  // namespace

std::string PRINT_DESTINATION = NoDestination();

void ResetDeckrunGlobals() { PRINT_DESTINATION = NoDestination(); }

}  // namespace deckrun
