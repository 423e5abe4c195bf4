/*
 * Keeps the sorted entries of one key in a tree of fixed-size pages. Leaves hold the entries and
 * are linked both ways; inner pages hold, per child, its page number, the number of entries under
 * it and a separator. Searches descend through Fetch, which checks a page before it is used.
 * Insert and Erase edit pages and the header in memory and pass the changed byte ranges to
 * WriteRange, which writes them at once or holds them for WriteHeldPages; FinishChange then writes
 * the header. WriteSortedInto builds a whole packed tree from sorted input instead.
 */
#include "platform/store/key_tree.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"
#include "platform/store/key_page.h"
#include "platform/store/redo_journal.h"

namespace store {
namespace {

using namespace key_page;

constexpr char kMagic[8] = {'R', 'E', 'C', 'K', 'E', 'Y', 'S', '1'};
// Version 2 pages carry a checksum; version 3 orders text by name order (accents with their base
// letter). A key file of an older version is rebuilt like a damaged one.
constexpr uint32_t kVersion = 3;
// The checksum covers the 72 bytes before it and is itself the last four of the 76.
constexpr size_t kHeaderChecksumAt = 72;
constexpr size_t kHeaderBytes = 76;

}  // namespace

// What a page that split reports to its parent: the new right page, the lowest entry that belongs
// to it, and the entries now under each half, which the parent needs for its child counts.
struct KeyTree::Split {
  bool happened = false;
  uint32_t right_page = 0;
  std::vector<uint8_t> separator;
  uint64_t left_total = 0;
  uint64_t right_total = 0;
};

// A child costs eight bytes more than an entry, for its page number and count, so inner pages hold
// fewer items: with 20-byte entries each child takes 28 bytes.
KeyTree::KeyTree(uint32_t entry_length)
    : entry_length_(entry_length),
      leaf_capacity_(static_cast<uint32_t>((kPageSize - kNodeHeader) / entry_length)),
      inner_capacity_(
          static_cast<uint32_t>((kPageSize - kNodeHeader) / (entry_length + kChildFixed))) {}

void KeyTree::EncodeHeader(const KeyHeader& h, uint8_t* out) {
  std::memcpy(out, kMagic, 8);
  bytes::PutLe32(out + 8, kVersion);
  bytes::PutLe32(out + 12, kPageSize);
  bytes::PutLe32(out + 16, h.key_index);
  bytes::PutLe32(out + 20, h.entry_length);
  bytes::PutLe64(out + 24, h.file_id);
  bytes::PutLe32(out + 32, h.flags);
  bytes::PutLe32(out + 36, h.root);
  bytes::PutLe64(out + 40, h.entry_count);
  bytes::PutLe32(out + 48, h.height);
  bytes::PutLe32(out + 52, h.page_count);
  bytes::PutLe32(out + 56, h.free_head);
  bytes::PutLe32(out + 60, h.decl_crc);
  bytes::PutLe64(out + 64, h.data_counter);
  // Comes last because it covers every field written above.
  bytes::PutLe32(out + kHeaderChecksumAt, Crc32(out, kHeaderChecksumAt));
}

// Checks magic, version, page size and checksum before reading any field. When the final range
// check fails, h has already been filled, so a caller must not use it after false.
bool KeyTree::DecodeHeader(const uint8_t* in, KeyHeader& h) {
  if (std::memcmp(in, kMagic, 8) != 0 || bytes::GetLe32(in + 8) != kVersion ||
      bytes::GetLe32(in + 12) != kPageSize ||
      bytes::GetLe32(in + kHeaderChecksumAt) != Crc32(in, kHeaderChecksumAt)) {
    return false;
  }
  h.key_index = bytes::GetLe32(in + 16);
  h.entry_length = bytes::GetLe32(in + 20);
  h.file_id = bytes::GetLe64(in + 24);
  h.flags = bytes::GetLe32(in + 32);
  h.root = bytes::GetLe32(in + 36);
  h.entry_count = bytes::GetLe64(in + 40);
  h.height = bytes::GetLe32(in + 48);
  h.page_count = bytes::GetLe32(in + 52);
  h.free_head = bytes::GetLe32(in + 56);
  h.decl_crc = bytes::GetLe32(in + 60);
  h.data_counter = bytes::GetLe64(in + 64);
  // Page 0 is the header, so 0 as a root or free head means none. Root, height and entry count
  // must be zero together; a tree with a root but no entries is refused. The height limit bounds
  // the recursion of InsertInto and EraseFrom.
  return h.page_count >= 1 && h.root < h.page_count && h.free_head < h.page_count &&
         h.height <= 64 && (h.root == 0) == (h.height == 0) &&
         (h.root == 0) == (h.entry_count == 0);
}

Status KeyTree::Open(const std::string& path, bool read_only) {
  cache_.Clear();
  Status status = read_only ? file_.OpenReadOnly(path) : file_.Open(path);
  if (status.ok() && !read_only) status = file_.RefuseSecondName();
  if (!status.ok()) {
    file_.Close();
    // A missing file gets the same code as a damaged one, so a caller can answer both with a
    // rebuild.
    if (status.code() == platform::error::kFileNotFound) {
      return Status(platform::error::kKeyFileMustBeRebuilt, path).WithDetail("key file missing");
    }
    return status;
  }
  return ReadHeader();
}

// Held pages are dropped here, not written; a change to be kept must be finished first.
void KeyTree::Close() {
  file_.Close();
  cache_.Clear();
  holding_writes_ = false;
  held_pages_.clear();
  fresh_pages_.clear();
}

Status KeyTree::Corrupt(const std::string& why) const {
  return Status(platform::error::kKeyFileMustBeRebuilt, file_.path()).WithDetail(why);
}

// Decodes into a local header and sets header_ and size_seen_ at the end, so a failed read leaves
// both as they were.
Status KeyTree::ReadHeader() {
  uint8_t raw[kHeaderBytes];
  size_t got = 0;
  Status status = file_.ReadAt(0, raw, sizeof raw, &got);
  if (!status.ok()) return status;
  KeyHeader h;
  // Tested before DecodeHeader, which would refuse another version without telling which it was.
  // Twelve bytes are enough for the magic and the version.
  if (got >= 12 && std::memcmp(raw, kMagic, 8) == 0 && bytes::GetLe32(raw + 8) != kVersion) {
    return Corrupt("key file of version " + std::to_string(bytes::GetLe32(raw + 8)));
  }
  if (got < sizeof raw || !DecodeHeader(raw, h) || h.entry_length != entry_length_) {
    return Corrupt("not a key file of this key");
  }
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status;
  // The last page may be written only as far as it is used.
  if (h.page_count > 1 && size.value < uint64_t{h.page_count - 1} * kPageSize + kNodeHeader) {
    return Corrupt("key file is truncated");
  }
  header_ = h;
  size_seen_ = size.value;
  return Status();
}

// A lower bound for the file's length: full pages up to the last counted one, and of that one at
// least the bookkeeping. A larger size_seen_ raises the result, but never past the end of the
// counted pages.
uint64_t KeyTree::CountedBytes() const {
  const uint64_t counted = header_.page_count <= 1
                               ? kHeaderBytes
                               : uint64_t{header_.page_count - 1} * kPageSize + kNodeHeader;
  // Within the counted pages the size last seen holds too (a rebuild writes whole pages).
  return std::max(counted, std::min(size_seen_, uint64_t{header_.page_count} * kPageSize));
}

Status KeyTree::WriteHeader() {
  uint8_t raw[kHeaderBytes];
  EncodeHeader(header_, raw);
  return file_.WriteAt(0, raw, sizeof raw);
}

// Looks in the held pages, then the cache, then the file. A page read from the file enters the
// cache only after its checksum matches. The returned page is shared, so an edit through it is
// seen by everyone who loads that number from the cache.
Result<std::shared_ptr<Page>> KeyTree::Load(uint32_t number) {
  if (auto held = held_pages_.find(number); held != held_pages_.end()) {
    return {Status(), held->second.page};  // newer than the file, and perhaps out of the cache
  }
  std::shared_ptr<Page> page = cache_.Find(number);
  if (page) return {Status(), std::move(page)};
  page = std::make_shared<Page>();
  page->number = number;
  size_t got = 0;
  Status status = file_.ReadAt(uint64_t{number} * kPageSize, page->bytes.data(), kPageSize, &got);
  if (!status.ok()) return {status, nullptr};
  // A short read is accepted as long as the bookkeeping is there, because the last page may end
  // where its used bytes end.
  if (got < kNodeHeader) return {Corrupt("page beyond the end"), nullptr};
  if (!Intact(page->bytes.data(), entry_length_)) {
    return {Corrupt("page " + std::to_string(number) + " fails its checksum"), nullptr};
  }
  cache_.Insert(page);
  return {Status(), std::move(page)};
}

// A count of zero is damage, since an emptied page is freed and not kept. Callers rely on this
// when they read the first or last entry of a neighbouring leaf without testing its count.
bool KeyTree::WellFormed(const Page& page, int expected_type) const {
  const uint8_t type = page.bytes[0];
  const size_t count = CountOf(page);
  const size_t capacity = type == kLeaf ? leaf_capacity_ : inner_capacity_;
  return type == expected_type && count != 0 && count <= capacity;
}

// The way to reach a page that the tree says must exist: a bad number, a wrong type or an
// impossible count is reported as damage. StepFrom uses Load instead because its page number is a
// mere hint.
Result<std::shared_ptr<Page>> KeyTree::Fetch(uint32_t number, int expected_type) {
  if (number == 0 || number >= header_.page_count) {
    return {Corrupt("page number out of range"), nullptr};
  }
  auto page = Load(number);
  if (!page.ok()) return page;
  if (!WellFormed(*page.value, expected_type)) {
    return {Corrupt("damaged page " + std::to_string(number)), nullptr};
  }
  return page;
}

// Takes the head of the free chain, or else adds a page at the end of the file. Only memory
// changes here: the caller fills the page and passes it to WriteRange, and the new free head or
// page count reaches the file with the next header.
Result<std::shared_ptr<Page>> KeyTree::Allocate(uint8_t type) {
  auto page = std::make_shared<Page>();
  if (header_.free_head != 0) {
    uint32_t number = header_.free_head;
    if (number >= header_.page_count) return {Corrupt("free page out of range"), nullptr};
    uint8_t raw[kNodeHeader];
    if (auto held = held_pages_.find(number); held != held_pages_.end()) {
      std::memcpy(raw, held->second.page->bytes.data(), sizeof raw);  // freed in this run
      // The held entry is switched to the new page object, otherwise the later write would put the
      // old free page in its place.
      held->second.page = page;
      held->second.sealed = false;
      if (auto fresh = fresh_pages_.find(number); fresh != fresh_pages_.end()) {
        fresh->second.page = page;
      }
      // A held page may not have been sealed yet, so the copied bookkeeping is sealed to pass the
      // same check as one read from the file.
      Seal(raw, entry_length_);
    } else {
      Status status = file_.ReadAt(uint64_t{number} * kPageSize, raw, sizeof raw);
      if (!status.ok()) return {status, nullptr};
    }
    if (raw[0] != kFree || !Intact(raw, entry_length_)) {
      return {Corrupt("free chain damaged"), nullptr};
    }
    // A free page keeps the next free number at offset 4: if head 7 holds 3 there, page 7 is taken
    // and 3 becomes the head.
    header_.free_head = bytes::GetLe32(raw + 4);
    page->number = number;
  } else {
    page->number = header_.page_count++;
  }
  page->bytes[0] = type;
  cache_.Insert(page);
  return {Status(), page};
}

// Clears the page in place and puts it at the head of the free chain. Whoever still needs its
// links or children must read them before this call, as the shared object is wiped. Just the
// bookkeeping is written, which is all a free page uses.
Status KeyTree::FreePage(const std::shared_ptr<Page>& page) {
  page->bytes.fill(0);
  page->bytes[0] = kFree;
  bytes::PutLe32(page->bytes.data() + 4, header_.free_head);
  header_.free_head = page->number;
  return WriteRange(page, 0, kNodeHeader);
}

// Records or writes the changed bytes from up to, but not including, to. While writes are held,
// repeated changes of one page merge into one range that spans them all.
Status KeyTree::WriteRange(const std::shared_ptr<Page>& page, size_t from, size_t to) {
  if (holding_writes_) {
    auto keep = [&](std::map<uint32_t, HeldPage>& pages) -> HeldPage& {
      auto [at, added] = pages.try_emplace(page->number);
      HeldPage& held = at->second;
      if (added) {
        held.page = page;
        held.from = from;
        held.to = to;
        return held;
      }
      // The same number can come back as a new object, after its page was freed and allocated
      // again, for example; the newest object is the one to write.
      if (held.page != page) held.page = page;
      held.from = std::min(held.from, from);
      held.to = std::max(held.to, to);
      held.sealed = false;
      return held;
    };
    keep(held_pages_);
    // Two records are kept: held_pages_ is what the file still lacks, fresh_pages_ is what
    // TakeFreshWrites has not handed out yet. The exact parts are noted in the second alone.
    HeldPage& fresh = keep(fresh_pages_);
    if (from < to) fresh.parts.emplace_back(from, to);
    return Status();
  }
  return WritePage(page, from, to, /*sealed=*/false);
}

Status KeyTree::WritePage(const std::shared_ptr<Page>& page, size_t from, size_t to, bool sealed) {
  // Every write of a page carries its checksum, so the range reaches back to it.
  if (!sealed) Seal(page->bytes.data(), entry_length_);
  from = std::min(from, kChecksumAt);
  // A change of bytes 40 to 60 is written as 12 to 60, and one of bytes 2 to 4 as 2 to 16, so the
  // checksum is always inside the range.
  to = std::max(to, kNodeHeader);
  const uint64_t at = uint64_t{page->number} * kPageSize;
  Status status = file_.WriteAt(at + from, page->bytes.data() + from, to - from);
  if (status.ok()) size_seen_ = std::max(size_seen_, at + to);
  return status;
}

// Writes the held pages in page order and stops writing at the first error. All of them then stay
// held, those already written too, so the whole set can be written again.
Status KeyTree::WriteHeldPages() {
  holding_writes_ = false;
  Status status;
  for (const auto& [number, held] : held_pages_) {
    if (status.ok()) status = WritePage(held.page, held.from, held.to, held.sealed);
  }
  if (!status.ok()) {
    // Kept, so that the change can be undone in them and written again.
    holding_writes_ = true;
    return status;
  }
  held_pages_.clear();
  return status;
}

// Turns the page changes since the last call into journal writes and ends with a header write that
// has the dirty flag cleared. The held pages stay, because the file itself has not been written
// here. header_ also keeps its flag until FinishChange succeeds.
void KeyTree::TakeFreshWrites(uint32_t file, uint64_t data_counter,
                              std::vector<JournalWrite>& out) {
  for (auto& [number, held] : fresh_pages_) {
    Seal(held.page->bytes.data(), entry_length_);
    if (auto kept = held_pages_.find(number);
        kept != held_pages_.end() && kept->second.page == held.page) {
      // The bytes are sealed now, so WritePage need not compute the checksum again. A later change
      // through WriteRange resets this.
      kept->second.sealed = true;
    }
    // Only the parts that changed, and the checksum: the bytes between them are the file's
    // already. Parts closer than a write's own bookkeeping are joined.
    std::vector<std::pair<size_t, size_t>>& parts = held.parts;
    // Every page write needs its checksum, whichever parts changed.
    parts.emplace_back(kChecksumAt, kNodeHeader);
    std::sort(parts.begin(), parts.end());
    const uint8_t* bytes = held.page->bytes.data();
    for (size_t i = 0; i < parts.size();) {
      auto [from, to] = parts[i];
      // Sorted parts are joined while the gap is no longer than kJournalWriteHead. For 12 to 16
      // and 30 to 50, the 14 bytes between are copied along if that constant is at least 14,
      // giving one write of 12 to 50.
      for (++i; i < parts.size() && parts[i].first <= to + kJournalWriteHead; ++i) {
        to = std::max(to, parts[i].second);
      }
      out.push_back({file, uint64_t{number} * kPageSize + from,
                     std::vector<uint8_t>(bytes + from, bytes + to)});
    }
  }
  fresh_pages_.clear();
  KeyHeader finished = header_;
  finished.flags &= ~kKeyDirty;
  finished.data_counter = data_counter;
  std::vector<uint8_t> raw(kHeaderBytes);
  EncodeHeader(finished, raw.data());
  out.push_back({file, 0, std::move(raw)});
}

// Drops the pages but not the changes made to header_: root, counts and free head keep their
// values until the header is restored or read again.
void KeyTree::DiscardWrites() {
  holding_writes_ = false;
  held_pages_.clear();
  fresh_pages_.clear();
  cache_.Clear();  // the cached pages may hold the half-made change
}

// Picks the child whose range covers e. With separators 30 and 60 before children 1 and 2,
// searching 30 gives child 1, or child 0 when strict. Child 0 is the answer when no separator
// qualifies, so its own separator is never read.
uint32_t KeyTree::ChildFor(const Page& page, const uint8_t* e, bool strict) const {
  const size_t stride = entry_length_ + kChildFixed;
  const uint8_t* base = page.bytes.data() + kNodeHeader + kChildFixed;
  // Binary search over children 1..count-1 for the last separator <= e (< e when strict).
  uint32_t lo = 1, hi = CountOf(page);
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    int c = std::memcmp(base + mid * stride, e, entry_length_);
    bool goes_left = strict ? c < 0 : c <= 0;
    if (goes_left) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo - 1;
}

// Index of the first entry not below e, or of the first one above e when strict; the page's count
// when there is none. For 10, 20, 30 and e = 20 that is 1, or 2 when strict.
uint32_t KeyTree::LeafLowerBound(const Page& page, const uint8_t* e, bool strict) const {
  const uint8_t* base = page.bytes.data() + kNodeHeader;
  uint32_t lo = 0, hi = CountOf(page);
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    int c = std::memcmp(base + mid * entry_length_, e, entry_length_);
    bool below = strict ? c <= 0 : c < 0;
    if (below) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Returns the leaf's number without loading it. At height 1 the root is the leaf and the loop does
// not run.
Result<uint32_t> KeyTree::LeafFor(const uint8_t* e, bool strict) {
  uint32_t number = header_.root;
  for (uint32_t depth = 1; depth < header_.height; ++depth) {
    auto page = Fetch(number, kInner);
    if (!page.ok()) return {page.status, 0};
    uint32_t child = ChildFor(*page.value, e, strict);
    number = bytes::GetLe32(page.value->bytes.data() + kNodeHeader +
                            child * (entry_length_ + kChildFixed));
  }
  return {Status(), number};
}

Result<bool> KeyTree::FirstFrom(const uint8_t* e, bool strict, uint8_t* out, LeafPlace* place) {
  if (header_.root == 0) return {Status(), false};
  // The descent is not strict even when the search is: e belongs in this leaf, and an entry above
  // it is either here or first in the next leaf.
  Result<uint32_t> found = LeafFor(e, false);
  if (!found.ok()) return {found.status, false};
  const uint32_t number = found.value;
  auto leaf = Fetch(number, kLeaf);
  if (!leaf.ok()) return {leaf.status, false};
  uint32_t at = LeafLowerBound(*leaf.value, e, strict);
  if (at < CountOf(*leaf.value)) {
    std::memcpy(out, leaf.value->bytes.data() + kNodeHeader + at * entry_length_, entry_length_);
    if (place) *place = {number, at};
    return {Status(), true};
  }
  // The next leaf's separator is above e, so its first entry is the answer without another search.
  uint32_t next = NextOf(*leaf.value);
  if (next == 0) return {Status(), false};
  auto following = Fetch(next, kLeaf);
  if (!following.ok()) return {following.status, false};
  std::memcpy(out, following.value->bytes.data() + kNodeHeader, entry_length_);
  if (place) *place = {next, 0};
  return {Status(), true};
}

Result<bool> KeyTree::LastBelow(const uint8_t* e, uint8_t* out, LeafPlace* place) {
  if (header_.root == 0) return {Status(), false};
  // Strict, so that an e equal to a separator leads to the leaf on its left, where the entries
  // below it are.
  Result<uint32_t> found = LeafFor(e, true);
  if (!found.ok()) return {found.status, false};
  const uint32_t number = found.value;
  auto leaf = Fetch(number, kLeaf);
  if (!leaf.ok()) return {leaf.status, false};
  uint32_t at = LeafLowerBound(*leaf.value, e, false);
  if (at > 0) {
    std::memcpy(out, leaf.value->bytes.data() + kNodeHeader + (at - 1) * entry_length_,
                entry_length_);
    if (place) *place = {number, at - 1};
    return {Status(), true};
  }
  // Reached when the leaf's remaining entries are all at or above e, as after erasing its lowest
  // ones. The nearest entry below is then the last of the previous leaf.
  uint32_t prev = PrevOf(*leaf.value);
  if (prev == 0) return {Status(), false};
  auto before = Fetch(prev, kLeaf);
  if (!before.ok()) return {before.status, false};
  const uint32_t last = CountOf(*before.value) - 1u;
  std::memcpy(out, before.value->bytes.data() + kNodeHeader + last * entry_length_, entry_length_);
  if (place) *place = {prev, last};
  return {Status(), true};
}

Result<bool> KeyTree::First(uint8_t* out, LeafPlace* place) {
  if (header_.entry_count == 0) return {Status(), false};
  return EntryAt(0, out, place);
}

Result<bool> KeyTree::Last(uint8_t* out, LeafPlace* place) {
  if (header_.entry_count == 0) return {Status(), false};
  return EntryAt(header_.entry_count - 1, out, place);
}

// Moves one entry on from a remembered place without a descent. The place is a hint: if e is no
// longer at that index, the result is kUnknown with an OK status and the caller has to search. The
// place changes only when an entry is found; at either end of the tree the result is kNone.
Result<StepResult> KeyTree::StepFrom(LeafPlace& place, const uint8_t* e, bool forward,
                                     uint8_t* out) {
  auto unknown = [] { return Result<StepResult>{Status(), StepResult::kUnknown}; };
  if (place.page == 0 || place.page >= header_.page_count || header_.root == 0) return unknown();
  // Load and WellFormed are used here, not Fetch, because a remembered page may since have been
  // freed or become an inner page, which is no damage.
  auto leaf = Load(place.page);
  if (!leaf.ok()) return {leaf.status, StepResult::kUnknown};
  const Page& page = *leaf.value;
  // Entries are unique, so a well-formed leaf that holds e at that index is the leaf of e.
  if (!WellFormed(page, kLeaf) || place.index >= CountOf(page) ||
      std::memcmp(page.bytes.data() + kNodeHeader + place.index * entry_length_, e,
                  entry_length_) != 0) {
    return unknown();
  }
  if (forward && place.index + 1u < CountOf(page)) {
    ++place.index;
  } else if (!forward && place.index > 0) {
    --place.index;
  } else {
    const uint32_t neighbour = forward ? NextOf(page) : PrevOf(page);
    if (neighbour == 0) return {Status(), StepResult::kNone};
    auto other = Fetch(neighbour, kLeaf);
    if (!other.ok()) return {other.status, StepResult::kUnknown};
    place = {neighbour, forward ? 0u : CountOf(*other.value) - 1u};
    std::memcpy(out, other.value->bytes.data() + kNodeHeader + place.index * entry_length_,
                entry_length_);
    return {Status(), StepResult::kFound};
  }
  std::memcpy(out, page.bytes.data() + kNodeHeader + place.index * entry_length_, entry_length_);
  return {Status(), StepResult::kFound};
}

// The rank of e: adds the counts of the children left of the path, then the index in the leaf.
// With children of 40, 35 and 50 entries, a path through the third and leaf index 7 give 82. If e
// itself is present it is not counted.
Result<uint64_t> KeyTree::CountBelow(const uint8_t* e) {
  if (header_.root == 0) return {Status(), 0};
  uint64_t below = 0;
  uint32_t number = header_.root;
  const size_t stride = entry_length_ + kChildFixed;
  for (uint32_t depth = 1; depth < header_.height; ++depth) {
    auto page = Fetch(number, kInner);
    if (!page.ok()) return {page.status, 0};
    uint32_t child = ChildFor(*page.value, e, true);
    const uint8_t* base = page.value->bytes.data() + kNodeHeader;
    for (uint32_t i = 0; i < child; ++i) below += bytes::GetLe32(base + i * stride + 4);
    number = bytes::GetLe32(base + child * stride);
  }
  auto leaf = Fetch(number, kLeaf);
  if (!leaf.ok()) return {leaf.status, 0};
  return {Status(), below + LeafLowerBound(*leaf.value, e, false)};
}

// Finds an entry by its rank, the reverse of CountBelow. With children of 40 and 35 entries, index
// 50 skips the first child and goes on as index 10 in the second.
Result<bool> KeyTree::EntryAt(uint64_t index, uint8_t* out, LeafPlace* place) {
  if (index >= header_.entry_count) return {Status(), false};
  uint32_t number = header_.root;
  const size_t stride = entry_length_ + kChildFixed;
  for (uint32_t depth = 1; depth < header_.height; ++depth) {
    auto page = Fetch(number, kInner);
    if (!page.ok()) return {page.status, false};
    const uint8_t* base = page.value->bytes.data() + kNodeHeader;
    uint32_t count = CountOf(*page.value);
    uint32_t child = 0;
    // The last child is taken without comparing its count, so counts that do not add up show as an
    // index past the end of the leaf, checked below.
    for (; child + 1 < count; ++child) {
      uint32_t in_child = bytes::GetLe32(base + child * stride + 4);
      if (index < in_child) break;
      index -= in_child;
    }
    number = bytes::GetLe32(base + child * stride);
  }
  auto leaf = Fetch(number, kLeaf);
  if (!leaf.ok()) return {leaf.status, false};
  if (index >= CountOf(*leaf.value)) return {Corrupt("subtree counts disagree"), false};
  std::memcpy(out, leaf.value->bytes.data() + kNodeHeader + index * entry_length_, entry_length_);
  if (place) *place = {number, static_cast<uint32_t>(index)};
  return {Status(), true};
}

// The flag remains in the file until a header without it is written, as FinishChange does, so a
// change that was cut short can be recognised by it.
Status KeyTree::MarkDirty() {
  header_.flags |= kKeyDirty;
  return WriteHeader();  // the whole header, for its checksum
}

// Pages go to the file before the header that clears the dirty flag; the other order could mark a
// file as finished while it lacks pages. header_ takes the new state only when that write
// succeeds, so after a failure it still says dirty.
Status KeyTree::FinishChange(uint64_t data_counter) {
  Status status = WriteHeldPages();
  if (!status.ok()) return status;
  fresh_pages_.clear();
  KeyHeader finished = header_;
  finished.flags &= ~kKeyDirty;
  finished.data_counter = data_counter;
  uint8_t raw[kHeaderBytes];
  EncodeHeader(finished, raw);
  status = file_.WriteAt(0, raw, sizeof raw);
  if (status.ok()) header_ = finished;
  return status;
}

// Descends to the leaf for e, then updates each inner page on the way back up: a larger child
// count, or a new child if the one below split. Pages are edited in place, so an error part way
// leaves changes in memory that the caller must discard or undo.
Status KeyTree::InsertInto(uint32_t number, uint32_t depth, const uint8_t* e, Split& split) {
  const bool leaf = depth == header_.height;
  auto fetched = Fetch(number, leaf ? kLeaf : kInner);
  if (!fetched.ok()) return fetched.status;
  std::shared_ptr<Page> page = fetched.value;
  uint8_t* base = page->bytes.data() + kNodeHeader;
  const uint32_t count = CountOf(*page);

  if (leaf) {
    const uint32_t at = LeafLowerBound(*page, e, false);
    // Entries must be unique; StepFrom depends on it to recognise a place. Equal key values are no
    // conflict, as their record positions differ.
    if (at < count && std::memcmp(base + at * entry_length_, e, entry_length_) == 0) {
      return Corrupt("entry already present");
    }
    if (count < leaf_capacity_) {
      std::memmove(base + (at + 1) * entry_length_, base + at * entry_length_,
                   (count - at) * entry_length_);
      std::memcpy(base + at * entry_length_, e, entry_length_);
      SetCount(*page, count + 1);
      cache_.Insert(page);
      // The count, and the entries from the new one on: those before it stay as they were.
      Status status = WriteRange(page, kCountAt, kCountAt + 2);
      if (!status.ok()) return status;
      return WriteRange(page, kNodeHeader + at * entry_length_,
                        kNodeHeader + (count + 1) * entry_length_);
    }
    // The full page does not fit one more, so all entries are laid out in order here and then
    // divided.
    std::vector<uint8_t> all((count + 1) * size_t{entry_length_});
    std::memcpy(all.data(), base, at * entry_length_);
    std::memcpy(all.data() + at * entry_length_, e, entry_length_);
    std::memcpy(all.data() + (at + 1) * entry_length_, base + at * entry_length_,
                (count - at) * entry_length_);
    // Adding at the far end (the usual case for rising keys) leaves the left page full.
    const uint32_t total = count + 1;
    // With a capacity of 100, an entry added at the end of the last leaf leaves 100 on the left
    // and 1 on the right; elsewhere the 101 entries divide into 50 and 51.
    const uint32_t left = (at == count && NextOf(*page) == 0) ? count : total / 2;
    auto allocated = Allocate(kLeaf);
    if (!allocated.ok()) return allocated.status;
    std::shared_ptr<Page> right = allocated.value;
    SetPrev(*right, page->number);
    SetNext(*right, NextOf(*page));
    // The old right neighbour must point back to the new page. This comes before the page's own
    // next link is overwritten, since that link is how the neighbour is found.
    if (NextOf(*page) != 0) {
      auto after = Fetch(NextOf(*page), kLeaf);
      if (!after.ok()) return after.status;
      SetPrev(*after.value, right->number);
      Status status = WriteRange(after.value, 4, 8);
      if (!status.ok()) return status;
    }
    SetNext(*page, right->number);
    std::memcpy(base, all.data(), left * entry_length_);
    SetCount(*page, left);
    std::memcpy(right->bytes.data() + kNodeHeader, all.data() + left * entry_length_,
                (total - left) * entry_length_);
    SetCount(*right, total - left);
    Status status = WriteRange(right, 0, kNodeHeader + (total - left) * entry_length_);
    if (status.ok()) status = WriteRange(page, 0, kNodeHeader + left * entry_length_);
    if (!status.ok()) return status;
    split.happened = true;
    split.right_page = right->number;
    // The right page's first entry is its lower bound: ChildFor sends anything equal or above to
    // the right.
    split.separator.assign(all.data() + left * entry_length_,
                           all.data() + (left + 1) * entry_length_);
    split.left_total = left;
    split.right_total = total - left;
    return Status();
  }

  const size_t stride = entry_length_ + kChildFixed;
  const uint32_t child = ChildFor(*page, e, false);
  Split below;
  Status status = InsertInto(bytes::GetLe32(base + child * stride), depth + 1, e, below);
  if (!status.ok()) return status;
  // Loading the pages below may have pushed this one out of the cache; it goes back in before it
  // is changed.
  cache_.Insert(page);
  if (!below.happened) {
    // No split below: the child gained one entry, and its four count bytes are the only change.
    uint8_t* count_at = base + child * stride + 4;
    bytes::PutLe32(count_at, bytes::GetLe32(count_at) + 1);
    return WriteRange(page, kNodeHeader + child * stride + 4, kNodeHeader + child * stride + 8);
  }
  // After a split the old count is replaced, not raised, because part of the entries moved. A
  // child of 100 that split becomes 50 here and 51 in the added slot.
  bytes::PutLe32(base + child * stride + 4, static_cast<uint32_t>(below.left_total));
  std::vector<uint8_t> added(stride);
  bytes::PutLe32(added.data(), below.right_page);
  bytes::PutLe32(added.data() + 4, static_cast<uint32_t>(below.right_total));
  std::memcpy(added.data() + kChildFixed, below.separator.data(), entry_length_);
  // The new page holds the upper half of the split child, so it goes directly behind it and the
  // separators stay in order.
  const uint32_t at = child + 1;
  if (count < inner_capacity_) {
    std::memmove(base + (at + 1) * stride, base + at * stride, (count - at) * stride);
    std::memcpy(base + at * stride, added.data(), stride);
    SetCount(*page, count + 1);
    return WriteRange(page, 0, kNodeHeader + (count + 1) * stride);
  }
  std::vector<uint8_t> all((count + 1) * stride);
  std::memcpy(all.data(), base, at * stride);
  std::memcpy(all.data() + at * stride, added.data(), stride);
  std::memcpy(all.data() + (at + 1) * stride, base + at * stride, (count - at) * stride);
  const uint32_t total = count + 1;
  // A new last child leaves the left page full, as with leaves, which keeps pages packed when keys
  // rise.
  const uint32_t left = (at == count) ? count : total / 2;
  auto allocated = Allocate(kInner);
  if (!allocated.ok()) return allocated.status;
  std::shared_ptr<Page> right = allocated.value;
  std::memcpy(base, all.data(), left * stride);
  SetCount(*page, left);
  std::memcpy(right->bytes.data() + kNodeHeader, all.data() + left * stride,
              (total - left) * stride);
  SetCount(*right, total - left);
  split.happened = true;
  split.right_page = right->number;
  // The first separator of the right page moves up as the bound between the halves. A copy remains
  // in slot 0 of that page, where ChildFor does not look.
  split.separator.assign(all.data() + left * stride + kChildFixed,
                         all.data() + left * stride + kChildFixed + entry_length_);
  split.left_total = split.right_total = 0;
  // The totals are summed from the child counts after the division, so they include the entry just
  // added.
  for (uint32_t i = 0; i < total; ++i) {
    (i < left ? split.left_total : split.right_total) +=
        bytes::GetLe32(all.data() + i * stride + 4);
  }
  status = WriteRange(right, 0, kNodeHeader + (total - left) * stride);
  if (status.ok()) status = WriteRange(page, 0, kNodeHeader + left * stride);
  return status;
}

// Adds one entry and updates root, height and count in header_, which the caller still has to
// write. An empty tree starts as a single leaf that is also the root.
Status KeyTree::Insert(const uint8_t* e) {
  if (header_.root == 0) {
    auto allocated = Allocate(kLeaf);
    if (!allocated.ok()) return allocated.status;
    std::shared_ptr<Page> root = allocated.value;
    std::memcpy(root->bytes.data() + kNodeHeader, e, entry_length_);
    SetCount(*root, 1);
    Status status = WriteRange(root, 0, kNodeHeader + entry_length_);
    if (!status.ok()) return status;
    header_.root = root->number;
    header_.height = 1;
    header_.entry_count = 1;
    return Status();
  }
  Split split;
  Status status = InsertInto(header_.root, 1, e, split);
  if (!status.ok()) return status;
  if (split.happened) {
    auto allocated = Allocate(kInner);
    if (!allocated.ok()) return allocated.status;
    std::shared_ptr<Page> root = allocated.value;
    uint8_t* base = root->bytes.data() + kNodeHeader;
    const size_t stride = entry_length_ + kChildFixed;
    // The old root becomes child 0 and the new page child 1, so the tree grows by one level at the
    // top and all leaves stay at equal depth. Slot 0 gets no separator, as none is compared there.
    bytes::PutLe32(base, header_.root);
    bytes::PutLe32(base + 4, static_cast<uint32_t>(split.left_total));
    bytes::PutLe32(base + stride, split.right_page);
    bytes::PutLe32(base + stride + 4, static_cast<uint32_t>(split.right_total));
    std::memcpy(base + stride + kChildFixed, split.separator.data(), entry_length_);
    SetCount(*root, 2);
    status = WriteRange(root, 0, kNodeHeader + 2 * stride);
    if (!status.ok()) return status;
    header_.root = root->number;
    ++header_.height;
  }
  ++header_.entry_count;
  return Status();
}

// Removes e from its leaf and lowers the counts on the way back. Nothing changes when e is absent.
// Pages that become sparse are not merged; a page goes away when its last entry or child does, and
// emptied tells the parent to drop its slot.
Status KeyTree::EraseFrom(uint32_t number, uint32_t depth, const uint8_t* e, bool& found,
                          bool& emptied) {
  const bool leaf = depth == header_.height;
  auto fetched = Fetch(number, leaf ? kLeaf : kInner);
  if (!fetched.ok()) return fetched.status;
  std::shared_ptr<Page> page = fetched.value;
  uint8_t* base = page->bytes.data() + kNodeHeader;
  const uint32_t count = CountOf(*page);

  if (leaf) {
    const uint32_t at = LeafLowerBound(*page, e, false);
    if (at >= count || std::memcmp(base + at * entry_length_, e, entry_length_) != 0) {
      found = false;
      return Status();
    }
    found = true;
    cache_.Insert(page);
    if (count > 1) {
      std::memmove(base + at * entry_length_, base + (at + 1) * entry_length_,
                   (count - at - 1) * entry_length_);
      SetCount(*page, count - 1);
      Status status = WriteRange(page, kCountAt, kCountAt + 2);
      if (!status.ok()) return status;
      // Erasing the last entry makes this range empty, which is fine: the count was already passed
      // on and the entries before it did not move.
      return WriteRange(page, kNodeHeader + at * entry_length_,
                        kNodeHeader + (count - 1) * entry_length_);
    }
    // The leaf is empty: unlink it from its neighbours and free it.
    emptied = true;
    // Offset 8 is the next link of the left neighbour, offset 4 the previous link of the right
    // one. Taking 5 out of leaves 3, 5, 9 makes 3 point forward to 9 and 9 back to 3. This must
    // precede FreePage, which wipes both links.
    for (auto [neighbour, offset] : {std::pair{PrevOf(*page), 8}, std::pair{NextOf(*page), 4}}) {
      if (neighbour == 0) continue;
      auto other = Fetch(neighbour, kLeaf);
      if (!other.ok()) return other.status;
      bytes::PutLe32(other.value->bytes.data() + offset,
                     offset == 8 ? NextOf(*page) : PrevOf(*page));
      Status status = WriteRange(other.value, offset, offset + 4);
      if (!status.ok()) return status;
    }
    return FreePage(page);
  }

  const size_t stride = entry_length_ + kChildFixed;
  const uint32_t child = ChildFor(*page, e, false);
  bool child_emptied = false;
  Status status =
      EraseFrom(bytes::GetLe32(base + child * stride), depth + 1, e, found, child_emptied);
  if (!status.ok() || !found) return status;
  cache_.Insert(page);
  if (!child_emptied) {
    uint8_t* count_at = base + child * stride + 4;
    bytes::PutLe32(count_at, bytes::GetLe32(count_at) - 1);
    return WriteRange(page, kNodeHeader + child * stride + 4, kNodeHeader + child * stride + 8);
  }
  // Its sole child is gone, so this page is freed too and the parent is told in turn.
  if (count == 1) {
    emptied = true;
    return FreePage(page);
  }
  // If child 0 goes, the next one moves into slot 0 and its separator stops counting, so it also
  // covers the range of the removed child.
  std::memmove(base + child * stride, base + (child + 1) * stride, (count - child - 1) * stride);
  SetCount(*page, count - 1);
  return WriteRange(page, 0, kNodeHeader + (count - 1) * stride);
}

// An absent entry is reported as false with an OK status and leaves the tree unchanged.
Result<bool> KeyTree::Erase(const uint8_t* e) {
  if (header_.root == 0) return {Status(), false};
  bool found = false, emptied = false;
  Status status = EraseFrom(header_.root, 1, e, found, emptied);
  if (!status.ok() || !found) return {status, found};
  --header_.entry_count;
  // The recursion has already freed the old root, so the header just has to show an empty tree:
  // root and height zero along with the count, as DecodeHeader demands.
  if (emptied) {
    header_.root = 0;
    header_.height = 0;
    return {Status(), true};
  }
  // A root with a single child gives way to that child.
  while (header_.height > 1) {
    auto root = Fetch(header_.root, kInner);
    if (!root.ok()) return {root.status, true};
    if (CountOf(*root.value) != 1) break;
    uint32_t only = bytes::GetLe32(root.value->bytes.data() + kNodeHeader);
    status = FreePage(root.value);
    if (!status.ok()) return {status, true};
    header_.root = only;
    --header_.height;
  }
  return {Status(), true};
}

namespace {

// Entries already sorted in one array.
class ArraySource final : public SortedEntrySource {
 public:
  ArraySource(const uint8_t* entries, uint32_t length) : at_(entries), length_(length) {}
  // Copies the next n entries and moves on. The total length is not known here, so the caller must
  // not ask for more entries than the array has.
  Status Read(uint8_t* out, uint64_t n) override {
    std::memcpy(out, at_, n * length_);
    at_ += n * length_;
    return Status();
  }

 private:
  // Borrowed: the array must outlive the source.
  const uint8_t* at_;
  uint32_t length_;
};

}  // namespace

// Builds the tree from the bottom: leaves in page order from page 1, then each inner level above
// the one before, until one page is left as the root. The input must be sorted and hold count
// entries. The first error stays in status and stops further reads and writes, though the loops
// run to their end.
Status KeyTree::WriteSortedInto(const OsFile& file, KeyHeader header, SortedEntrySource& entries,
                                uint64_t count) {
  const uint32_t e = header.entry_length;
  const uint32_t leaf_capacity = static_cast<uint32_t>((kPageSize - kNodeHeader) / e);
  const uint32_t inner_capacity = static_cast<uint32_t>((kPageSize - kNodeHeader) / (e + 8));
  // Pages are packed to about 90%, so the first additions after a rebuild rarely split.
  const uint32_t leaf_fill = std::max<uint32_t>(1, leaf_capacity * 9 / 10);
  // At least two children per node, or a level would never be smaller than the one below and the
  // loop over levels would not end.
  const uint32_t inner_fill = std::max<uint32_t>(2, inner_capacity * 9 / 10);
  const size_t stride = e + kChildFixed;

  Status status = file.Truncate(0);

  std::vector<uint8_t> batch;  // pages waiting to be written, starting at batch_first
  uint32_t batch_first = 1;
  uint32_t next_page = 1;
  // Seals and writes the waiting pages in one run. The next batch starts at next_page, so a flush
  // has to come before a new page is counted.
  auto flush = [&]() {
    for (size_t at = 0; at < batch.size(); at += kPageSize) Seal(batch.data() + at, e);
    if (!batch.empty() && status.ok()) {
      status = file.WriteAt(uint64_t{batch_first} * kPageSize, batch.data(), batch.size());
    }
    batch.clear();
    batch_first = next_page;
  };
  // The returned pointer lasts until the next call, which may flush the batch or move it in
  // memory.
  auto add_page = [&]() -> uint8_t* {
    if (batch.size() >= 256 * kPageSize) flush();
    batch.resize(batch.size() + kPageSize, 0);
    ++next_page;
    return batch.data() + batch.size() - kPageSize;
  };

  // A finished page waiting for its parent. The first entry under it becomes its separator there.
  struct Child {
    uint32_t page;
    uint64_t total;
    std::vector<uint8_t> first;
  };
  std::vector<Child> level;
  // Rounded up: 200 entries at 90 to a leaf make three leaves of 90, 90 and 20. No entries make no
  // leaves and a root of 0.
  const uint64_t leaves = (count + leaf_fill - 1) / leaf_fill;
  for (uint64_t i = 0; i < leaves; ++i) {
    const uint64_t from = i * leaf_fill;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(leaf_fill, count - from));
    const uint32_t number = next_page;
    uint8_t* p = add_page();
    p[0] = kLeaf;
    bytes::PutLe16(p + 2, static_cast<uint16_t>(n));
    // Leaves are numbered in sequence before any inner page, so the neighbours are simply one less
    // and one more, with 0 at both ends.
    bytes::PutLe32(p + 4, i == 0 ? 0 : number - 1);
    bytes::PutLe32(p + 8, i + 1 == leaves ? 0 : number + 1);
    if (status.ok()) status = entries.Read(p + kNodeHeader, n);
    level.push_back({number, n, std::vector<uint8_t>(p + kNodeHeader, p + kNodeHeader + e)});
  }
  header.height = level.empty() ? 0 : 1;
  while (level.size() > 1) {
    std::vector<Child> upper;
    // Spread the children evenly, so that no node of a level is left with a single child.
    const size_t nodes = (level.size() + inner_fill - 1) / inner_fill;
    size_t from = 0;
    for (size_t node = 0; node < nodes; ++node) {
      const size_t n = level.size() / nodes + (node < level.size() % nodes ? 1 : 0);
      const uint32_t number = next_page;
      uint8_t* p = add_page();
      p[0] = kInner;
      bytes::PutLe16(p + 2, static_cast<uint16_t>(n));
      uint64_t total = 0;
      for (size_t i = 0; i < n; ++i) {
        const Child& c = level[from + i];
        uint8_t* slot = p + kNodeHeader + i * stride;
        bytes::PutLe32(slot, c.page);
        bytes::PutLe32(slot + 4, static_cast<uint32_t>(c.total));
        std::memcpy(slot + kChildFixed, c.first.data(), e);
        total += c.total;
      }
      upper.push_back({number, total, level[from].first});
      from += n;
    }
    level = std::move(upper);
    ++header.height;
  }
  flush();
  header.root = level.empty() ? 0 : level[0].page;
  header.entry_count = count;
  header.page_count = next_page;
  header.free_head = 0;
  header.flags = 0;
  // Page 0 comes last, when root and page count are known. If an earlier step fails, it is not
  // written, and the truncated file has no header that DecodeHeader would accept.
  uint8_t page0[kPageSize] = {};
  EncodeHeader(header, page0);
  if (status.ok()) status = file.WriteAt(0, page0, kPageSize);
  if (status.ok()) status = file.Sync();
  return status;
}

Status KeyTree::WriteSorted(const std::string& path, KeyHeader header, const uint8_t* entries,
                            uint64_t count, const std::string& data_path) {
  ArraySource source(entries, header.entry_length);
  return WriteSorted(path, header, source, count, data_path);
}

// Writes a complete new key file beside the old one and renames it over path. If writing or
// renaming fails, the new file is removed and the old one keeps its name and contents. An error
// from SyncFolderOf is returned after the rename, so the new file is then already in place.
Status KeyTree::WriteSorted(const std::string& path, KeyHeader header, SortedEntrySource& entries,
                            uint64_t count, const std::string& data_path) {
  OsFile file;
  std::string aside;
  Status status = CreateAside(path, file, &aside);
  if (!status.ok()) return status.NamingFile(path);
  status = file.MatchOwnerAndMode(data_path);
  // Whole on the disk before it takes the old file's name, and the name durable after.
  if (status.ok()) status = WriteSortedInto(file, header, entries, count);
  file.Close();
  if (status.ok()) status = RenameFile(aside, path);
  if (status.ok()) return SyncFolderOf(path);
  RemoveFile(aside);
  return status.NamingFile(path);
}

Status KeyTree::Rewrite(KeyHeader header, const uint8_t* entries, uint64_t count) {
  ArraySource source(entries, header.entry_length);
  return Rewrite(header, source, count);
}

// Rebuilds in the open file itself, not beside it, so a failure leaves no old tree to return to.
// Held and cached pages belong to the old tree and must go first. ReadHeader then loads the new
// header and file size.
Status KeyTree::Rewrite(KeyHeader header, SortedEntrySource& entries, uint64_t count) {
  holding_writes_ = false;
  held_pages_.clear();
  fresh_pages_.clear();
  cache_.Clear();
  Status status = WriteSortedInto(file_, header, entries, count);
  if (status.ok()) status = ReadHeader();
  return status;
}

// Deletes temporary files that dead processes left beside path. Names that do not fit the exact
// pattern are passed over, and a folder that cannot be opened is skipped without an error.
void KeyTree::RemoveLeftovers(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name =
      path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const std::string prefix = name + ".new.";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string found = entry->d_name;
    if (found.size() <= prefix.size() || found.compare(0, prefix.size(), prefix) != 0) continue;
    // NAME.new.<pid>, or NAME.new.<pid>.<number> when that name was taken (CreateAside).
    std::string digits = found.substr(prefix.size());
    const size_t dot = digits.find('.');
    const std::string number = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (dot != std::string::npos) digits.resize(dot);
    // At most nine digits, so the number fits both the conversion and pid_t.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 9 ||
        (dot != std::string::npos &&
         (number.empty() || number.find_first_not_of("0123456789") != std::string::npos))) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // A live process of that number may be writing it; a dead one's file is a leftover.
    if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    RemoveFile(folder + "/" + found);
  }
  ::closedir(dir);
}

}  // namespace store
