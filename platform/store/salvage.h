// Saving what is left of a damaged data file: every intact record goes into a new record file
// (at the same record position, so that positions kept elsewhere still find their record), and
// the report says what was lost and where. The damaged file is only read, never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/declaration.h"
#include "platform/store/status.h"

namespace store {

// A run of slots that did not make it into the new file, and why.
struct SalvageLoss {
  uint32_t first_slot = 0;
  uint32_t last_slot = 0;
  uint64_t offset = 0;  // byte offset of the first slot in the damaged file
  std::string why;
};

struct SalvageReport {
  FileDecl decl;
  std::vector<std::string> notes;  // what was found and done besides the losses
  std::vector<SalvageLoss> losses;
  uint32_t slots = 0;  // whole slots read from the damaged file
  int64_t records_saved = 0;
  int64_t records_said = -1;  // the damaged header's record count; -1 when unreadable
};

// The default name of the new file: TAPES.DAT gives TAPES-SALVAGED.DAT.
std::string SalvagePath(const std::string& path);

// Reads the data file at path and writes every intact record into a new record file at
// out_path (it must not exist), builds its key files and checks that it holds exactly the
// records saved. The declaration comes from the header, else from its text, else from given.
// 36 when the declaration cannot be known, or when the new file fails its check; 5 "ACCESS
// DENIED" when out_path exists; the system's errors as for Open. The report is filled as far
// as the salvage got.
Result<SalvageReport> SalvageFile(const std::string& path, const std::string& out_path,
                                  const std::optional<FileDecl>& given);

}  // namespace store
