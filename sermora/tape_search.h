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

// Where a search goes on from: a tape's position and its date key entry (RecordFile::
// EncodedEntry). Position 0: from the start.
struct FindStart {
  int32_t position = 0;
  std::vector<uint8_t> entry;
};

struct TapeMatch {
  int32_t position = 0;  // 0: no tape holds the text
  bool wrapped = false;  // none after the starting place: the first one from the start
};

// The first tape after `after` in the table's order whose title or speaker holds text, case and
// accents aside; when there is none after it, the first one from the start (wrapped). Blank text
// finds nothing. The next few thousand tapes are looked at through the date key; beyond them one
// scan of the whole data file decides. The record buffer may hold another tape afterwards.
store::Result<TapeMatch> FindTape(TapesFile& tapes, std::string_view text, const FindStart& after);

// The tape in the record buffer at its current position, as a place to go on from.
FindStart BufferEntry(TapesFile& tapes);

}  // namespace sermora
