// The data file of a record file: its header (counts, free chain, change counter, declaration)
// and its fixed slots. Layout in FORMAT.md.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/store/byte_order.h"
#include "platform/store/os_file.h"
#include "platform/store/slot_cache.h"
#include "platform/store/status.h"

namespace store {

// Lock bytes on the data file, far past any data.
inline constexpr uint64_t kLockBase = uint64_t{1} << 62;
inline constexpr uint64_t kOpenLock = kLockBase + 0;
inline constexpr uint64_t kChangeLock = kLockBase + 1;
inline constexpr uint64_t HoldLock(uint32_t position) { return kLockBase + 256 + position; }

inline constexpr uint8_t kSlotUsed = 'U';
inline constexpr uint8_t kSlotFree = 'F';
inline constexpr uint32_t kFlagChanging = 1;
inline constexpr size_t kFixedHeaderBytes = 64;
inline constexpr uint32_t kFormatVersion = 2;
// Files of version 1 (no slot generations) are only ever read by the upgrade to version 2.
inline constexpr uint32_t kFirstFormatVersion = 1;

// A slot: its status byte, its generation (raised each time the slot takes a new record, kept
// while it is free, so that a record that took a deleted record's place is told apart from it),
// then the record; a free slot holds the next free slot where the record would start.
inline constexpr uint32_t kSlotGenerationOffset = 1;
inline constexpr uint32_t kSlotRecordOffset = 5;
inline uint32_t SlotGeneration(const uint8_t* slot) {
  return bytes::GetLe32(slot + kSlotGenerationOffset);
}
inline uint32_t FreeSlotLink(const uint8_t* slot) {
  return bytes::GetLe32(slot + kSlotRecordOffset);
}
// Fills slot (slot length bytes) as a record with that generation, or as a free slot.
void MakeUsedSlot(uint8_t* slot, uint32_t generation, const std::vector<uint8_t>& record);
void MakeFreeSlot(uint8_t* slot, size_t slot_length, uint32_t generation, uint32_t next_free);
// The most memory the slots read from one data file may keep (16 MiB: the whole of a catalog of
// about 150 000 tapes).
inline constexpr size_t kSlotCacheBytes = size_t{16} << 20;

// The name of a record file's companion files: the data file's path without ".DAT" (in any
// letter case), for example "TAPES" for "TAPES.DAT".
std::string BasePath(const std::string& data_path);
// The journal beside the data file: "TAPES.JNL" for "TAPES.DAT".
std::string JournalPath(const std::string& data_path);

struct DataHeader {
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  uint32_t slot_length = 0;
  uint64_t change_counter = 0;
  uint32_t flags = 0;
  uint32_t record_count = 0;
  uint32_t slot_count = 0;
  uint32_t free_head = 0;
  uint64_t file_id = 0;
  uint32_t decl_length = 0;
  uint32_t decl_crc = 0;
};

class DataFile {
 public:
  Status Open(const std::string& path, bool read_only = false) {
    return read_only ? file_.OpenReadOnly(path) : file_.Open(path);
  }
  void Close() {
    file_.Close();
    held_slots_.clear();
    fresh_slots_.clear();
    holding_ = false;
    DropSlotCache();
  }
  const OsFile& file() const { return file_; }
  DataHeader& header() { return header_; }

  // Reads and checks the fixed header: 36 for a wrong magic, version, length or (check_size) a
  // file shorter than its slots (a file of version 1 says it needs `recfile upgrade`). A
  // writer's open checks the size once the journal has been written into the file.
  Status ReadHeader(bool check_size = true);
  // The declaration text stored in the header (after ReadHeader); 36 when its CRC is wrong.
  Result<std::string> ReadDeclText() const;
  Status WriteHeader() const;
  uint64_t SlotOffset(uint32_t position) const {
    return header_.header_length + uint64_t{position - 1} * header_.slot_length;
  }
  // Reads / writes a whole slot (status byte and record, slot_length bytes). Slots read are kept
  // in a bounded cache, written through; the caller drops it whenever the change counter shows
  // that another station has written (DropSlotCache), and whenever it writes slots another way.
  Status ReadSlot(uint32_t position, uint8_t* slot) const;
  // The same without a copy: the bytes stay valid until the next slot call on this file.
  Result<const uint8_t*> SlotBytes(uint32_t position) const;
  // Writes a slot; while slots are held (a change, or a change batch's run), it is kept in
  // memory instead (reads see it) until WriteHeldSlots, after the redo journal has it.
  Status WriteSlot(uint32_t position, const uint8_t* slot) const;
  void HoldSlots() const { holding_ = true; }
  bool holding_slots() const { return holding_; }
  Status WriteHeldSlots() const;
  // Forgets a held slot that is already in the file (written whole past its end).
  void ForgetHeldSlot(uint32_t position) const { held_slots_.erase(position); }
  // Forgets the held slots (a change undone before anything reached the file).
  void DropHeldSlots() const {
    holding_ = false;
    held_slots_.clear();
    fresh_slots_.clear();
  }
  // Puts a held slot back as it was before a change of the run that failed (image empty: the
  // slot was not held before).
  void RestoreHeldSlot(uint32_t position, const std::vector<uint8_t>& image) const;
  // The slots held since the last call, as the journal's writes of file 0.
  void TakeFreshSlots(std::vector<struct JournalWrite>& out) const;
  // The journal of the previous release (magic RECJRNL1): slot images of the change the data
  // file is marked as having left unfinished. ReplayJournal, run by a rebuild, writes them.
  Status ReplayJournal() const;
  // The journal's entries that are the newest images of slots the change left unfinished may
  // have cut, in the order written: each belongs to this file and that change, has a right CRC,
  // names a slot within the file (or the one being added at its end) and holds a whole slot (a
  // record or a free slot). ignored says why an entry with a right CRC was not taken.
  struct JournalSlot {
    uint32_t position = 0;
    std::vector<uint8_t> slot;
  };
  struct JournalSlots {
    std::vector<JournalSlot> slots;
    std::vector<std::string> ignored;
  };
  Result<JournalSlots> ReadJournal() const;
  Status Sync() const { return file_.Sync(); }
  void DropSlotCache() const { slot_cache_.Clear(); }
  const SlotCache& slot_cache() const { return slot_cache_; }

  // Writes a new data file with no records at path for the declaration text. The file appears
  // complete or not at all (written aside, then linked into place); an existing file is left
  // untouched and gives false. On true, created stays open on the new file and keeps its change
  // lock: stations that open it meanwhile wait until the creator has put the key files in
  // place and closed created. Given like, an existing data file, the new one takes its owner
  // and modes (file_owner.h).
  static Result<bool> CreateEmpty(const std::string& path, const std::string& decl_text,
                                  uint32_t record_length, uint64_t file_id, OsFile& created,
                                  const std::string& like = "");
  // A random id for a new data file.
  static uint64_t NewFileId();

 private:
  OsFile file_;
  DataHeader header_;
  mutable SlotCache slot_cache_{kSlotCacheBytes};
  mutable std::vector<uint8_t> spare_slot_;  // where a slot is read when the cache has no room
  mutable bool holding_ = false;
  mutable std::map<uint32_t, std::vector<uint8_t>> held_slots_;
  mutable std::set<uint32_t> fresh_slots_;  // held since the last TakeFreshSlots
};

// Encodes / decodes the fixed 64 header bytes.
void EncodeDataHeader(const DataHeader& header, uint8_t* out);
bool DecodeDataHeader(const uint8_t* in, DataHeader& header);

}  // namespace store
