// Tape files for the fuzz targets and their seeds: the tape record's declaration and a sound
// file filled with ordinary tapes, made through the store itself.
#pragma once

#include <cstddef>
#include <string>

#include "platform/store/declaration.h"

namespace fuzz {

// The tape record: date and time, speaker, title, category and the two set numbers, keyed by
// date and time and by category and date.
store::FileDecl TapeDeclaration();

// Creates path (and its key files) with `tapes` tapes over five categories; every fifth one is
// deleted again when with_free_slots is set, so the file has a free-slot chain. Aborts when the
// store refuses: a target without its file tests nothing.
void MakeTapeFile(const std::string& path, size_t tapes, bool with_free_slots);

}  // namespace fuzz
