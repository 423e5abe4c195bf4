#include "deckrun/deckrun_globals.h"

namespace deckrun {

std::string PRINT_DESTINATION(kDestinationWidth, ' ');

void ResetDeckrunGlobals() { PRINT_DESTINATION.assign(kDestinationWidth, ' '); }

}  // namespace deckrun
