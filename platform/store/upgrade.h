// Brings a data file written by an earlier release to the format this release writes. The
// programs never do this on their own (a file of another version stops them with 36): an
// administrator runs it once per data file with nobody else working, through `recfile upgrade`.
#pragma once

#include <cstdint>
#include <string>

#include "platform/store/status.h"

namespace store {

struct UpgradeReport {
  bool upgraded = false;  // false: the file was of the current version already
  uint32_t records = 0;
  std::string kept_as;  // where the old file stays, untouched
};

// Format 1 to 2: every slot gains its generation (1 to begin with); the header, the records and
// their positions stay, so the key files stay valid. The new file is written aside, synced and
// renamed into place; the old one is kept under kept_as (FILE.v1). Needs the file to itself
// (64 "SHARING VIOLATION" while a station has it open); refuses (36, saying why) a file whose
// last change was left unfinished or that holds a damaged slot, and (5) when kept_as exists.
Result<UpgradeReport> UpgradeDataFile(const std::string& path);

}  // namespace store
