// Sermora, the tape catalog: the platform starts the main procedure and ends with its result.
#include "sermora/sermora_program.h"

int main() { return sermora::RunSermora(); }
