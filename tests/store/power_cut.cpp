/*
 * Works out what a disk may hold when power fails after the first count recorded events, and
 * writes such a state into a real folder. CutAfter replays the events and splits them into what a
 * sync made durable and what was still pending. Build turns that split, plus a choice of which
 * pending changes landed, into one disk state. StatesAfterCut makes many such choices and returns
 * the distinct results, each of which WriteState can put on disk for a test to open.
 */
#include "tests/store/power_cut.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

namespace store_test {
namespace {

constexpr uint64_t kSector = 512;

using Kind = DiskEvent::Kind;

// Applies the part of the change that lies in [from, to) of the file.
void Apply(const DiskEvent& event, std::vector<uint8_t>& content, uint64_t from = 0,
           uint64_t to = UINT64_MAX) {
  // A truncation lands whole or not at all, so from and to don't matter here.
  if (event.kind == Kind::kTruncate) {
    content.resize(event.offset);
    return;
  }
  // With offset 1000, 100 bytes and to = 1024, only the 24 bytes 1000 to 1023 are copied.
  const uint64_t begin = std::max<uint64_t>(event.offset, from);
  const uint64_t end = std::min<uint64_t>(event.offset + event.bytes.size(), to);
  if (end <= begin) return;
  // A write past the end leaves zeros in the gap, as when an earlier write that should have filled
  // it did not land.
  if (content.size() < end) content.resize(end, 0);
  std::copy(event.bytes.begin() + static_cast<long>(begin - event.offset),
            event.bytes.begin() + static_cast<long>(end - event.offset),
            content.begin() + static_cast<long>(begin));
}

void ApplyName(const DiskEvent& event, std::map<std::string, int>& names) {
  switch (event.kind) {
    case Kind::kCreate:
      names[event.name] = event.file;
      break;
    case Kind::kRename:
      // The source may be absent from this set of names; then the rename changes nothing.
      if (names.count(event.from)) {
        names[event.name] = names[event.from];
        names.erase(event.from);
      }
      break;
    case Kind::kLink:
      if (names.count(event.from)) names[event.name] = names[event.from];
      break;
    case Kind::kUnlink:
      names.erase(event.name);
      break;
    default:
      break;
  }
}

// What is certain at the cut and what is still in the air.
struct Cut {
  std::map<std::string, int> durable_names;
  std::vector<const DiskEvent*> name_changes;  // since the folder's last sync
  std::vector<std::vector<uint8_t>> durable;   // by file id
  std::vector<const DiskEvent*> pending;       // writes and truncations since their file's sync
};

// The result points into events, so that vector must outlive the Cut and stay unchanged.
Cut CutAfter(const DiskSnapshot& snapshot, const std::vector<DiskEvent>& events, size_t count) {
  Cut cut;
  cut.durable_names = snapshot.names;
  cut.durable = snapshot.contents;
  int files = static_cast<int>(cut.durable.size());
  // Looks at all events, even those after the cut, so that each file id used below has a slot; a
  // file not in the snapshot starts empty.
  for (const DiskEvent& event : events) files = std::max(files, event.file + 1);
  cut.durable.resize(static_cast<size_t>(files));
  std::vector<std::vector<const DiskEvent*>> pending(static_cast<size_t>(files));
  for (size_t i = 0; i < count && i < events.size(); ++i) {
    const DiskEvent& event = events[i];
    switch (event.kind) {
      case Kind::kWrite:
      case Kind::kTruncate:
        pending[static_cast<size_t>(event.file)].push_back(&event);
        break;
      case Kind::kSync: {
        auto& list = pending[static_cast<size_t>(event.file)];
        // Syncing a file settles only its bytes. Its name stays pending until the folder is
        // synced, so synced content can still be missing from a state.
        for (const DiskEvent* done : list) Apply(*done, cut.durable[static_cast<size_t>(event.file)]);
        list.clear();
        break;
      }
      case Kind::kSyncFolder:
        for (const DiskEvent* done : cut.name_changes) ApplyName(*done, cut.durable_names);
        cut.name_changes.clear();
        break;
      default:
        cut.name_changes.push_back(&event);
        break;
    }
  }
  // This gathers file by file, which loses the order between files. The pointers all lead into one
  // vector, so sorting by address restores it.
  for (const auto& list : pending) cut.pending.insert(cut.pending.end(), list.begin(), list.end());
  // In the order they were made, so that a later write over an earlier one wins.
  std::sort(cut.pending.begin(), cut.pending.end());
  return cut;
}

// How a pending change lands: 0 not at all, -1 whole, n > 0 its first n sectors only, n < -1
// all but its first -n - 1 sectors.
using Landing = std::vector<int>;

DiskState Build(const Cut& cut, const Landing& landing, size_t names_kept) {
  std::map<std::string, int> names = cut.durable_names;
  // Name changes land as a prefix of their order, unlike writes, which land independently of each
  // other.
  for (size_t i = 0; i < names_kept && i < cut.name_changes.size(); ++i) {
    ApplyName(*cut.name_changes[i], names);
  }
  std::vector<std::vector<uint8_t>> contents = cut.durable;
  for (size_t i = 0; i < cut.pending.size(); ++i) {
    const DiskEvent& event = *cut.pending[i];
    if (landing[i] == 0) continue;
    std::vector<uint8_t>& content = contents[static_cast<size_t>(event.file)];
    const uint64_t first_sector = event.offset / kSector;
    if (landing[i] == -1) {
      Apply(event, content);
    } else if (landing[i] > 0) {
      Apply(event, content, 0, (first_sector + static_cast<uint64_t>(landing[i])) * kSector);
    } else {
      // For -2 this starts at first_sector + 1, so the first sector touched keeps its old bytes.
      Apply(event, content, (first_sector + static_cast<uint64_t>(-landing[i] - 1)) * kSector);
    }
  }
  DiskState state;
  // Contents are looked up by file id, so linked names get the same bytes and a file without a
  // name drops out.
  for (const auto& [name, file] : names) state.files[name] = contents[static_cast<size_t>(file)];
  return state;
}

// Sectors a write touches.
int SectorsOf(const DiskEvent& event) {
  if (event.kind != Kind::kWrite || event.bytes.empty()) return 1;
  const uint64_t first = event.offset / kSector;
  // Offset 1000 with 100 bytes ends at byte 1099, so it touches sectors 1 and 2, although it is
  // shorter than one sector.
  const uint64_t last = (event.offset + event.bytes.size() - 1) / kSector;
  return static_cast<int>(last - first + 1);
}

}  // namespace

std::vector<DiskState> StatesAfterCut(const DiskSnapshot& snapshot,
                                      const std::vector<DiskEvent>& events, size_t count,
                                      uint32_t seed) {
  const Cut cut = CutAfter(snapshot, events, count);
  const size_t n = cut.pending.size();
  const size_t all_names = cut.name_changes.size();
  // Different choices often give the same disk; the set keeps each state once.
  std::set<DiskState> states;
  const Landing none(n, 0), all(n, -1);
  states.insert(Build(cut, none, 0));
  states.insert(Build(cut, all, all_names));
  for (size_t j = 1; j < all_names; ++j) {
    states.insert(Build(cut, all, j));
    states.insert(Build(cut, none, j));
  }
  // Without a sync between them, pending changes can reach the disk in any order, so each one is
  // tried as the only one missing and as the only one that landed.
  for (size_t i = 0; i < n; ++i) {
    Landing left_out = all;
    left_out[i] = 0;
    states.insert(Build(cut, left_out, all_names));
    Landing alone = none;
    alone[i] = -1;
    states.insert(Build(cut, alone, all_names));
    // Torn: the first sector of it, with all before it and nothing after; and alone.
    if (SectorsOf(*cut.pending[i]) > 1) {
      Landing torn = none;
      for (size_t k = 0; k < i; ++k) torn[k] = -1;
      torn[i] = 1;
      states.insert(Build(cut, torn, all_names));
      Landing torn_in_all = all;
      torn_in_all[i] = 1;
      states.insert(Build(cut, torn_in_all, all_names));
      Landing torn_alone = none;
      torn_alone[i] = 1;
      states.insert(Build(cut, torn_alone, all_names));
      // The other way round: all but its first sector.
      torn_alone[i] = -2;
      states.insert(Build(cut, torn_alone, all_names));
      torn_in_all[i] = -2;
      states.insert(Build(cut, torn_in_all, all_names));
    }
  }
  // Mixtures the regular patterns miss. The same seed gives the same choices, so a failing state
  // can be made again.
  std::mt19937 random(seed);
  for (int r = 0; r < 4 && n > 1; ++r) {
    Landing some(n);
    for (size_t i = 0; i < n; ++i) {
      const int pick = static_cast<int>(random() % 3);
      const int sectors = SectorsOf(*cut.pending[i]);
      // A third of the picks drop the change; the rest land it whole or, with several sectors,
      // sometimes cut short. Three sectors give a cut after 1 or 2.
      some[i] = pick == 0 ? 0 : pick == 1 || sectors == 1 ? -1 : 1 + static_cast<int>(random() % (sectors - 1));
    }
    states.insert(Build(cut, some, all_names ? random() % (all_names + 1) : 0));
  }
  return {states.begin(), states.end()};
}

// The folder must exist. Files of the same name are overwritten, but others already there stay, so
// an exact state needs an empty folder.
void WriteState(const DiskState& state, const std::string& folder) {
  for (const auto& [name, content] : state.files) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<long>(content.size()));
  }
}

}  // namespace store_test
