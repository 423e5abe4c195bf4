#include "sermora/sermora_program.h"

namespace sermora {

int RunSermora() { return 0; }

}  // namespace sermora
