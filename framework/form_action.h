// What a table asks of its update form (or of a table it calls to pick a record), and what it
// gets back.
#pragma once

#include <cstdint>

namespace framework {

// The action codes; their numbers are the ones stored and shown wherever an action is kept.
inline constexpr int16_t kActionNone = 0;  // nothing asked, or the form completed its write
inline constexpr int16_t kActionAdd = 1;
inline constexpr int16_t kActionChange = 2;
inline constexpr int16_t kActionDelete = 3;
inline constexpr int16_t kActionSelect = 4;  // a table called to pick a record
inline constexpr int16_t kActionCancelled = 255;

// What an update form or a picking table hands back to its caller.
struct FormResult {
  // kActionNone when the form wrote the record (or found it deleted already) or the table
  // picked one; otherwise the action it was called with: nothing was written or picked.
  int16_t action = kActionNone;
  // The record added, changed or picked; 0 when there is none (nothing done, or a delete).
  int32_t position = 0;

  bool done() const { return action == kActionNone; }
};

}  // namespace framework
