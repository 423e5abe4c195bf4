// What the soak promises, checked from the stations' logs and the files as they ended:
// nothing lost (every tape whose add was reported written is there, unless a delete of it or of
// its category was announced), no tape under a category that does not exist, nothing doubled,
// nothing that no station wrote, no reported change overwritten by an older one, and every "Changed
// By Another Station" real: the record the form showed instead is another station's announced
// write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "soak_log.h"

namespace soak {

struct FinalTape {
  std::string tag;    // the title: unique per add
  std::string stamp;  // the speaker: unique per add or change
  std::string category;
};

struct SoakCounts {
  std::map<std::string, int> lines;  // per kind of line
  int tapes = 0, categories = 0;
  int orphaned = 0;  // tapes under a category that does not exist
};

struct SoakVerdict {
  std::vector<std::string> problems;  // empty when every promise held
  SoakCounts counts;
};

SoakVerdict CheckSoak(const std::vector<LogLine>& lines, const std::vector<FinalTape>& tapes,
                      const std::vector<std::string>& categories);

}  // namespace soak
