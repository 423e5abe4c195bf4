// The working folder of Deckrun's terminal end-to-end test: the shared one every test uses.
#pragma once

#include "tests/support/scratch_folder.h"

namespace deckrun::testing {

using DeckrunFolder = test_support::WorkingFolder;

}  // namespace deckrun::testing
