// Deckrun, the report runner: the platform starts the main procedure and ends with its result.
#include "deckrun/deckrun_program.h"

int main() { return deckrun::RunDeckrung(); }
