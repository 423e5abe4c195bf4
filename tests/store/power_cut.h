// The states a power cut can leave, built from the changes a FaultyFileSystem recorded. What a
// file was synced with is on the disk; of its writes since, any may be there or not, and a write
// may be torn at a 512-byte sector (its first sectors there and the rest not, or the other way). Names made, renamed
// or removed since the folder's last sync are there up to some point, in order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/store/faulty_file_system.h"

namespace store_test {

struct DiskState {
  std::map<std::string, std::vector<uint8_t>> files;  // by name
  bool operator<(const DiskState& other) const { return files < other.files; }
};

// The distinct states a cut after the first cut events can leave: nothing since the last syncs,
// everything, every write alone left out or alone kept, every write torn (alone, after all
// before it, among all), every point of the names' changes, and a few random choices (seed).
std::vector<DiskState> StatesAfterCut(const DiskSnapshot& snapshot,
                                      const std::vector<DiskEvent>& events, size_t cut,
                                      uint32_t seed);

// Writes the state's files into an empty folder.
void WriteState(const DiskState& state, const std::string& folder);

}  // namespace store_test
