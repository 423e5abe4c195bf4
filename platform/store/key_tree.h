// One key file: a B+tree of fixed-length entries (encoded key value + record position) whose
// inner nodes keep the entry count of each subtree. Every query and change descends from the
// root, so it never relies on a position kept from an earlier call. Layout in FORMAT.md.
// A damaged page (bad checksum, type, count or child) is reported as 46, never followed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/entry_sorter.h"
#include "platform/store/os_file.h"
#include "platform/store/page_cache.h"
#include "platform/store/status.h"

namespace store {

struct KeyHeader {
  uint32_t key_index = 0;
  uint32_t entry_length = 0;
  uint64_t file_id = 0;
  uint32_t flags = 0;  // bit 0: dirty
  uint32_t root = 0;
  uint64_t entry_count = 0;
  uint32_t height = 0;
  uint32_t page_count = 1;
  uint32_t free_head = 0;
  uint32_t decl_crc = 0;
  uint64_t data_counter = 0;
};

inline constexpr uint32_t kKeyDirty = 1;
// Pages each key may keep without a read-cache request (4 MiB): the whole of either key of a
// catalog of about 100 000 tapes, and always the upper levels of a larger one.
inline constexpr size_t kDefaultCachePages = 1024;

// Where an entry sat in a leaf when it was found, so that the walk can step to its neighbour
// without descending from the root again. Only a hint: it is checked before it is trusted.
struct LeafPlace {
  uint32_t page = 0;  // 0: unknown
  uint32_t index = 0;
};

enum class StepResult { kFound, kNone, kUnknown };

class KeyTree {
 public:
  explicit KeyTree(uint32_t entry_length);

  Status Open(const std::string& path, bool read_only = false);
  void Close();
  bool is_open() const { return file_.is_open(); }
  const OsFile& file() const { return file_; }
  const KeyHeader& header() const { return header_; }
  // How far the file surely reaches: every page its header counts, the last as far as its
  // bookkeeping (a last page may be written only as far as it is used).
  uint64_t CountedBytes() const;
  uint32_t entry_length() const { return entry_length_; }
  // Re-reads the header page (46 when it is not a key file of this entry length).
  Status ReadHeader();
  void DropCache() { cache_.Clear(); }
  PageCache& cache() { return cache_; }

  // Queries; out receives an entry of entry_length bytes when the result is true, and *place
  // (when given) where it sits.
  // The first entry at or above e (strictly above when strict).
  Result<bool> FirstFrom(const uint8_t* e, bool strict, uint8_t* out, LeafPlace* place = nullptr);
  // The last entry below e.
  Result<bool> LastBelow(const uint8_t* e, uint8_t* out, LeafPlace* place = nullptr);
  Result<bool> First(uint8_t* out, LeafPlace* place = nullptr);
  Result<bool> Last(uint8_t* out, LeafPlace* place = nullptr);
  // How many entries are below e.
  Result<uint64_t> CountBelow(const uint8_t* e);
  // The entry with that 0-based index in key order.
  Result<bool> EntryAt(uint64_t index, uint8_t* out, LeafPlace* place = nullptr);
  // The entry after (forward) or before e, found from the place where e was: the same answer
  // as FirstFrom(e, strict) or LastBelow(e) without the descent. kUnknown, with nothing read
  // into out, when the leaf at place no longer holds e there (the tree has changed): then ask
  // FirstFrom or LastBelow. place moves to the entry found.
  Result<StepResult> StepFrom(LeafPlace& place, const uint8_t* e, bool forward, uint8_t* out);

  // Reads every page of the tree and its free chain: checksums, types, child counts, the
  // subtree counts, the separators, the entries' order and the leaf links. 46 naming the
  // first fault. Reads past the cache, so it sees the file as it is.
  Status CheckStructure();

  // Changes, between MarkDirty and FinishChange.
  Status MarkDirty();
  // From now until FinishChange (or DiscardWrites) changed pages stay in memory and are written
  // once at the end: a run of many changes writes each page once, and a change that fails
  // before its end has written none.
  // The key file is marked dirty meanwhile, so a writer that dies leaves it to be rebuilt.
  void HoldWrites() { holding_writes_ = true; }
  // Forgets the held writes after a change failed halfway (the key file stays dirty).
  void DiscardWrites();
  Status Insert(const uint8_t* e);
  // False when the entry is not there.
  Result<bool> Erase(const uint8_t* e);
  // Writes any held pages, then the header clean with the new counts and the data file's
  // counter, without a sync: the redo journal has them all. On a failure the pages stay held.
  Status FinishChange(uint64_t data_counter);
  // The pages changed since the last call (each with its checksum) and the header as
  // FinishChange(data_counter) would write it, as the journal's writes of file.
  void TakeFreshWrites(uint32_t file, uint64_t data_counter, std::vector<struct JournalWrite>& out);
  // A write the journal holds, made again as it stands (replay after a crash).
  Status WriteRaw(uint64_t offset, const std::vector<uint8_t>& bytes) const {
    return file_.WriteAt(offset, bytes.data(), bytes.size());
  }
  Status Sync() const { return file_.Sync(); }

  // Writes a whole key file at path from sorted entries (count of them, entry_length each),
  // bottom-up, into a file set aside (made new, never an existing name or a link, with the
  // owner and modes of the data file data_path), synced and then renamed over path.
  static Status WriteSorted(const std::string& path, KeyHeader header, const uint8_t* entries,
                            uint64_t count, const std::string& data_path);
  // The same with the entries read from a source (an EntrySorter), so that they need not all
  // be in memory at once.
  static Status WriteSorted(const std::string& path, KeyHeader header, SortedEntrySource& entries,
                            uint64_t count, const std::string& data_path);
  // The same into this open key file, in place, while other stations keep it open (they drop
  // their caches when they see the data file's counter change).
  Status Rewrite(KeyHeader header, const uint8_t* entries, uint64_t count);
  Status Rewrite(KeyHeader header, SortedEntrySource& entries, uint64_t count);
  // Removes the files that WriteSorted of processes no longer running left beside path.
  static void RemoveLeftovers(const std::string& path);

  // Encodes / decodes the header fields of page 0.
  static void EncodeHeader(const KeyHeader& header, uint8_t* out);
  static bool DecodeHeader(const uint8_t* in, KeyHeader& header);

 private:
  struct Split;
  struct Walk;
  Status CheckSubtree(uint32_t number, uint32_t depth, const uint8_t* low, const uint8_t* high,
                      Walk& walk, uint64_t& entries);
  Result<std::shared_ptr<Page>> Fetch(uint32_t number, int expected_type);
  // The page from the cache or the file, unchecked.
  Result<std::shared_ptr<Page>> Load(uint32_t number);
  bool WellFormed(const Page& page, int expected_type) const;
  Result<std::shared_ptr<Page>> Allocate(uint8_t type);
  Status FreePage(const std::shared_ptr<Page>& page);
  Status WriteRange(const std::shared_ptr<Page>& page, size_t from, size_t to);
  Status WriteHeldPages();
  Status WriteHeader();
  Status InsertInto(uint32_t page_number, uint32_t depth, const uint8_t* e, Split& split);
  Status EraseFrom(uint32_t page_number, uint32_t depth, const uint8_t* e, bool& found,
                   bool& emptied);
  Status Corrupt(const std::string& why) const;
  // Writes the tree into file from page 0, replacing what it held, and syncs it.
  static Status WriteSortedInto(const OsFile& file, KeyHeader header, SortedEntrySource& entries,
                                uint64_t count);
  // Child slot for e in an inner page: the last child whose separator is <= e (< e when strict).
  uint32_t ChildFor(const Page& page, const uint8_t* e, bool strict) const;
  // The leaf a descent for e reaches (the root must exist); strict as for ChildFor.
  Result<uint32_t> LeafFor(const uint8_t* e, bool strict);
  uint32_t LeafLowerBound(const Page& page, const uint8_t* e, bool strict) const;

  uint32_t entry_length_;
  uint32_t leaf_capacity_;
  uint32_t inner_capacity_;
  OsFile file_;
  KeyHeader header_;
  PageCache cache_{kDefaultCachePages};
  // The pages changed while writes are held, with the part of each that changed; kept here too,
  // so that the cache may drop them.
  struct HeldPage {
    std::shared_ptr<Page> page;
    size_t from = 0;
    size_t to = 0;
    bool sealed = false;  // its checksum is current (sealed for the journal, not changed since)
    // The parts of [from, to) that changed, for the journal (the rest holds the file's bytes).
    std::vector<std::pair<size_t, size_t>> parts;
  };
  // Writes the page's range with its checksum (sealed: the one it has is current).
  Status WritePage(const std::shared_ptr<Page>& page, size_t from, size_t to, bool sealed);
  uint64_t size_seen_ = 0;  // the file's size when its header was read, or since written to
  bool holding_writes_ = false;
  std::map<uint32_t, HeldPage> held_pages_;
  std::map<uint32_t, HeldPage> fresh_pages_;  // held since the last TakeFreshWrites
};

}  // namespace store
