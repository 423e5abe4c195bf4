// Uses an opened record file the way the programs do, whatever its files hold: walks every key
// both ways and in record order, jumps to ordinals and values, reads by position, then adds,
// changes and deletes a record, one write at a time or inside a change batch. Damage may make any call fail; none may crash, hang or read
// outside its buffers, and no walk may return more entries than the files can hold.
#pragma once

#include <cstdint>
#include <span>

#include "platform/store/record_file.h"

namespace fuzz {

// entry_limit: more entries than any walk can honestly return (from the files' sizes); a walk
// that goes past it fails the property (a loop in the files turned into an endless table).
// choices: bytes of the input that pick positions and values.
void ExerciseOpenFile(store::RecordFile& file, int64_t entry_limit,
                      std::span<const uint8_t> choices);

// Opens path with the declaration it carries: shared first; when the keys must be rebuilt,
// exclusively with a rebuild as the programs do at start. Then exercises it and closes it, and
// checks that it opens again afterwards when the first open succeeded.
void OpenAndExercise(const std::string& path, int64_t entry_limit,
                     std::span<const uint8_t> choices);

}  // namespace fuzz
