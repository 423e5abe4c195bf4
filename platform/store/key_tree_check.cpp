// The full structure check of a key file, for whoever verifies the data: every page read from
// the file and held against what the pages above it and beside it say.
#include <cstring>
#include <set>

#include "platform/store/key_page.h"
#include "platform/store/key_tree.h"

namespace store {

using namespace key_page;

// Shared by the whole recursion. Children are visited in slot order, so leaves arrive in key order
// and each can be held against the one before it.
struct KeyTree::Walk {
  std::set<uint32_t> seen;     // every page reached, so that no page is counted twice
  uint32_t previous_leaf = 0;  // the leaf before the next one in key order
  uint32_t expected_next = 0;  // what the previous leaf says comes next
  std::vector<uint8_t> last;   // the last entry so far
};

// Checks the subtree at number and, on success, sets entries to how many it holds. Entries must
// lie in low <= entry < high, where a null bound means no limit; the root is at depth 1 and the
// leaves at depth header_.height.
Status KeyTree::CheckSubtree(uint32_t number, uint32_t depth, const uint8_t* low,
                             const uint8_t* high, Walk& walk, uint64_t& entries) {
  const std::string where = "page " + std::to_string(number);
  // Marked before the fetch, so a child link back to an ancestor ends here.
  if (!walk.seen.insert(number).second) return Corrupt(where + " is reached twice");
  const bool leaf = depth == header_.height;
  auto fetched = Fetch(number, leaf ? kLeaf : kInner);
  if (!fetched.ok()) return fetched.status;
  const Page& page = *fetched.value;
  const uint8_t* base = page.bytes.data() + kNodeHeader;
  const uint32_t count = CountOf(page);
  const uint32_t e = entry_length_;

  if (leaf) {
    if (walk.expected_next != number || PrevOf(page) != walk.previous_leaf) {
      return Corrupt(where + ": leaf links disagree with the tree");
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = base + size_t{i} * e;
      // last is carried from leaf to leaf, so the order is checked across page borders too; equal
      // entries also fail.
      if (!walk.last.empty() && std::memcmp(walk.last.data(), entry, e) >= 0) {
        return Corrupt(where + ": entries out of order");
      }
      if ((low && std::memcmp(entry, low, e) < 0) || (high && std::memcmp(entry, high, e) >= 0)) {
        return Corrupt(where + ": entry outside its separators");
      }
      walk.last.assign(entry, entry + e);
    }
    walk.previous_leaf = number;
    walk.expected_next = NextOf(page);
    entries = count;
    return Status();
  }

  const size_t stride = e + kChildFixed;
  entries = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* child = base + i * stride;
    // Slot 0 takes low from its parent, and its own separator is not looked at. With three
    // children and separators s1 and s2 the ranges are [low, s1), [s1, s2) and [s2, high).
    const uint8_t* child_low = i == 0 ? low : child + kChildFixed;
    const uint8_t* child_high = i + 1 < count ? base + (i + 1) * stride + kChildFixed : high;
    if (i > 0 &&
        ((low && std::memcmp(child_low, low, e) < 0) ||
         (high && std::memcmp(child_low, high, e) >= 0) ||
         (i > 1 && std::memcmp(child_low, base + (i - 1) * stride + kChildFixed, e) <= 0))) {
      return Corrupt(where + ": separator " + std::to_string(i) + " out of order");
    }
    uint64_t below = 0;
    Status status =
        CheckSubtree(bytes::GetLe32(child), depth + 1, child_low, child_high, walk, below);
    if (!status.ok()) return status;
    const uint32_t stated = bytes::GetLe32(child + 4);
    if (stated != below) {
      return Corrupt(where + ": child " + std::to_string(i) + " is said to hold " +
                     std::to_string(stated) + " entries, it holds " + std::to_string(below));
    }
    entries += below;
  }
  return Status();
}

Status KeyTree::CheckStructure() {
  // Held pages are newer than the file, so the cache is emptied only when there are none.
  if (held_pages_.empty()) cache_.Clear();
  Walk walk;
  uint64_t entries = 0;
  if (header_.root != 0) {
    // The first leaf has no previous one; the walk learns its number from the tree.
    uint32_t number = header_.root;
    for (uint32_t depth = 1; depth < header_.height; ++depth) {
      auto page = Fetch(number, kInner);
      if (!page.ok()) return page.status;
      number = bytes::GetLe32(page.value->bytes.data() + kNodeHeader);
    }
    // Seeded so that the first leaf passes the same link test as the others; its previous link
    // must be 0.
    walk.expected_next = number;
    Status status = CheckSubtree(header_.root, 1, nullptr, nullptr, walk, entries);
    if (!status.ok()) return status;
    if (walk.expected_next != 0) return Corrupt("the last leaf links to another");
  }
  if (entries != header_.entry_count) {
    return Corrupt("the tree holds " + std::to_string(entries) + " entries, its header says " +
                   std::to_string(header_.entry_count));
  }
  uint32_t free_page = header_.free_head;
  while (free_page != 0) {
    // seen still holds the tree's pages, so this catches a page both in use and free as well as a
    // chain that loops.
    if (free_page >= header_.page_count || !walk.seen.insert(free_page).second) {
      return Corrupt("free chain damaged at page " + std::to_string(free_page));
    }
    auto page = Load(free_page);
    if (!page.ok()) return page.status;
    // Load checks nothing, so the type byte is tested before the link at offset 4 is followed.
    if (page.value->bytes[0] != kFree) {
      return Corrupt("free chain damaged at page " + std::to_string(free_page));
    }
    free_page = bytes::GetLe32(page.value->bytes.data() + 4);
  }
  return Status();
}

}  // namespace store
