// Finding a tape by a word of its title or speaker, in the order of the tape table (date, then
// time text), ignoring case and accents.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/store/status.h"
#include "sermora/records.h"

namespace sermora {

struct TapeMatch {
  int32_t position = 0;  // 0: no tape holds the text
  bool wrapped = false;  // none after the starting place: the first one from the start
};

// The first tape after `after` (an entry of the date key, TapesFile::EncodedEntry; empty: from
// the start) whose title or speaker holds text, case and accents aside; when there is none after
// it, the first one from the start (wrapped). Blank text finds nothing. Reads every record in one
// scan of the data file; the record buffer stays as it was.
store::Result<TapeMatch> FindTape(TapesFile& tapes, std::string_view text,
                                  std::span<const uint8_t> after);

// The date key's entry of the tape in the record buffer at its current position: where a search
// goes on from.
std::vector<uint8_t> BufferEntry(TapesFile& tapes);

}  // namespace sermora
