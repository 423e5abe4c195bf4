// The TAPES record buffer and current record kept while a procedure reads other tapes, so the
// screen behind it (the highlighted tape, a tape form) finds them as they were.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sermora/records.h"

namespace sermora {

class KeptTape {
 public:
  KeptTape()
      : record_(TAPES.Record().begin(), TAPES.Record().end()), current_(TAPES.CurrentPosition()) {}
  ~KeptTape() {
    // The reads made another record current: the one before comes back, or none if it has gone.
    if (current_ == 0 || !TAPES.Get(current_).ok()) TAPES.ForgetCurrent();
    std::copy(record_.begin(), record_.end(), TAPES.Record().begin());
  }
  KeptTape(const KeptTape&) = delete;
  KeptTape& operator=(const KeptTape&) = delete;

 private:
  std::vector<uint8_t> record_;
  int32_t current_;
};

}  // namespace sermora
