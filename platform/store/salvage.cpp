#include "platform/store/salvage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/store/crc32.h"
#include "platform/store/data_file.h"
#include "platform/store/key_encoding.h"
#include "platform/store/record_file.h"

namespace store {
namespace {

using namespace platform::error;

// How long salvage waits for a station that is in the middle of a change.
constexpr double kChangeWait = 5.0;
// The longest declaration text looked for when the header cannot say how long it is.
constexpr size_t kLongestDeclaration = 1 << 16;
// Bounds the buffer of both passes: with 101-byte slots a full batch takes 827,392 bytes.
constexpr uint32_t kSlotsPerRead = 8192;

// Rounds the fixed header plus the declaration up to a multiple of 512. With the 64-byte fixed
// header, a 448-byte text gives 512 and a 449-byte text gives 1024.
uint32_t HeaderLengthFor(size_t decl_length) {
  return static_cast<uint32_t>((kFixedHeaderBytes + decl_length + 511) / 512 * 512);
}

std::string Hex(uint8_t byte) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

// Where the slots are and what they hold, as far as the damaged file lets it be known.
struct Layout {
  FileDecl decl;
  // Computed from the size of the declaration text, not copied from the header, so it can be had
  // when the header is damaged.
  uint32_t header_length = 0;
  uint32_t slot_length = 0;
  bool header_ok = false;  // the fixed header decodes and agrees with the declaration
  // SalvageFile relies on its counts and flags only when header_ok is set.
  DataHeader header;
};

Result<Layout> FindLayout(const OsFile& file, uint64_t size, const std::optional<FileDecl>& given,
                          std::vector<std::string>& notes) {
  Result<Layout> result;
  Layout& layout = result.value;
  uint8_t raw[kFixedHeaderBytes];
  size_t got = 0;
  result.status = file.ReadAt(0, raw, sizeof raw, &got);
  if (!result.ok()) return result;
  const bool decoded = got == sizeof raw && DecodeDataHeader(raw, layout.header);
  if (!decoded) notes.push_back("the header is damaged");

  // The declaration: as the header gives it, else the text where it always starts, else given.
  std::optional<FileDecl> decl;
  std::string text;
  if (decoded && kFixedHeaderBytes + uint64_t{layout.header.decl_length} <= size) {
    text.resize(layout.header.decl_length);
    result.status = file.ReadAt(kFixedHeaderBytes, text.data(), text.size());
    if (!result.ok()) return result;
    if (Crc32(text) == layout.header.decl_crc) {
      Result<FileDecl> parsed = DeclFromText(text);
      if (parsed.ok()) decl = parsed.value;
    }
  }
  if (!decl && size > kFixedHeaderBytes) {
    text.assign(std::min<uint64_t>(size - kFixedHeaderBytes, kLongestDeclaration), '\0');
    result.status = file.ReadAt(kFixedHeaderBytes, text.data(), text.size());
    if (!result.ok()) return result;
    text.resize(std::strlen(text.c_str()));
    Result<FileDecl> parsed = DeclFromText(text);
    if (parsed.ok() && ValidateDecl(parsed.value).ok()) {
      decl = parsed.value;
      notes.push_back(
          "the declaration was read from its text at byte 64 (the header's record "
          "of it is damaged)");
    }
  }
  if (!decl && given) {
    decl = given;
    text = DeclToText(*given);
    notes.push_back("the declaration given was used (the file's own cannot be read)");
  }
  if (!decl) {
    result.status = Status(kInvalidDataFile, file.path())
                        .WithDetail("its declaration cannot be read; give it with --decl");
    return result;
  }
  layout.decl = *decl;
  layout.slot_length = decl->record_length + kSlotRecordOffset;
  layout.header_length = HeaderLengthFor(text.size());
  layout.header_ok = decoded && layout.header.record_length == decl->record_length &&
                     layout.header.header_length == layout.header_length;
  if (decoded && !layout.header_ok) {
    notes.push_back(
        "the header's lengths disagree with the declaration; the declaration's "
        "were used");
  }
  return result;
}

// Adds a lost slot to the report, joining it to the run before it when the reason is the same.
void Lose(SalvageReport& report, uint32_t position, uint64_t offset, const std::string& why) {
  if (!report.losses.empty()) {
    SalvageLoss& last = report.losses.back();
    // The reason must match to the letter, so a different status byte starts a new run. A joined
    // run keeps the offset of its first slot.
    if (last.last_slot + 1 == position && last.why == why) {
      last.last_slot = position;
      return;
    }
  }
  report.losses.push_back({position, position, offset, why});
}

// A record saved from the damaged file, with the generation of its slot.
struct SavedSlot {
  uint32_t generation = 0;
  std::vector<uint8_t> record;
};

// The new file holds exactly the records saved, at their positions, and its keys agree.
Status CheckSaved(const std::string& out_path, const FileDecl& decl,
                  const std::map<uint32_t, SavedSlot>& saved) {
  RecordFile file(out_path, decl);
  Status status = file.Open(Access::kReadOnly);
  if (!status.ok()) return status;
  auto wrong = [&](const std::string& why) {
    return Status(kInvalidDataFile, out_path).WithDetail("the new file " + why);
  };
  Result<int64_t> count = file.RecordCount();
  if (!count.ok()) return count.status;
  if (count.value != static_cast<int64_t>(saved.size())) return wrong("counts other records");
  auto expected = saved.begin();
  status = file.SetRecordOrder();
  if (!status.ok()) return status;
  while ((status = file.Next()).ok()) {
    if (expected == saved.end() ||
        file.CurrentIdentity() != store::RecordIdentity{static_cast<int32_t>(expected->first),
                                                        expected->second.generation} ||
        !std::equal(expected->second.record.begin(), expected->second.record.end(),
                    file.Record().begin())) {
      return wrong("holds a record that was not saved");
    }
    ++expected;
  }
  if (status.code() != kRecordNotAvailable) return status;
  if (expected != saved.end()) return wrong("lacks a record that was saved");
  for (size_t k = 0; k < decl.keys.size(); ++k) {
    status = file.CheckKeyFile(k);
    if (!status.ok()) return status;
    size_t entries = 0;
    status = file.SetKeyStart(k);
    if (!status.ok()) return status;
    while ((status = file.Next()).ok()) ++entries;
    if (status.code() != kRecordNotAvailable) return status;
    if (entries != saved.size()) return wrong("has a key that disagrees");
  }
  return Status();
}

// The source read as the layout found says, whatever its header claims.
void UseLayout(DataFile& source, const Layout& at) {
  source.header() = at.header;
  source.header().header_length = at.header_length;
  source.header().slot_length = at.slot_length;
  source.header().record_length = at.decl.record_length;
}

// The slots a writer was cutting when it died, taken from the journal, once checked; an entry
// of the run written later is the newer image of its slot. Empty when no change was left
// unfinished.
std::map<uint32_t, std::vector<uint8_t>> JournalImages(const DataFile& source, const Layout& at,
                                                       SalvageReport& report) {
  std::map<uint32_t, std::vector<uint8_t>> journal;
  if (!at.header_ok || !(at.header.flags & kFlagChanging)) return journal;
  report.notes.push_back("a change was left unfinished");
  Result<DataFile::JournalSlots> read = source.ReadJournal();
  if (!read.ok()) {
    report.notes.push_back("the journal could not be read: " + std::string(read.status.text()));
  }
  for (const std::string& why : read.value.ignored) {
    report.notes.push_back("a journal entry was not used: " + why);
  }
  for (DataFile::JournalSlot& entry : read.value.slots) {
    journal[entry.position] = std::move(entry.slot);
  }
  for (const auto& [position, slot] : journal) {
    report.notes.push_back("slot " + std::to_string(position) + " at byte " +
                           std::to_string(source.SlotOffset(position)) +
                           " was taken from the journal of that change");
  }
  return journal;
}

// The values of the unique keys seen so far, to leave out a record that repeats one: the first
// record of a value is the one saved.
class UniqueValues {
 public:
  explicit UniqueValues(const FileDecl& decl) : decl_(decl), seen_(decl.keys.size()) {
    for (size_t k = 0; k < decl.keys.size(); ++k) codecs_.emplace_back(decl, k);
  }
  // Why the record cannot be saved beside those seen ("" when it can); it is seen from now on.
  std::string Clash(std::span<const uint8_t> record, uint32_t position) {
    std::string clash;
    for (size_t k = 0; k < codecs_.size() && clash.empty(); ++k) {
      if (decl_.keys[k].duplicates) continue;
      std::vector<uint8_t> value(codecs_[k].key_length());
      codecs_[k].Encode(record, value.data());
      auto [kept, added] = seen_[k].try_emplace(value, position);
      if (!added) {
        clash = "the same " + decl_.keys[k].name + " as slot " + std::to_string(kept->second);
      }
    }
    return clash;
  }

 private:
  const FileDecl& decl_;
  std::vector<KeyCodec> codecs_;
  std::vector<std::map<std::vector<uint8_t>, uint32_t>> seen_;
};

// Reads slots 1 to last_slot (a journal image in the place of its slot) and keeps every intact
// record in saved; the others go into the report's losses.
Status SaveIntactSlots(const DataFile& source, const Layout& at,
                       const std::map<uint32_t, std::vector<uint8_t>>& journal, uint32_t last_slot,
                       SalvageReport& report, std::map<uint32_t, SavedSlot>& saved) {
  UniqueValues unique(at.decl);
  std::vector<uint8_t> chunk;
  for (uint64_t first = 1; first <= last_slot; first += kSlotsPerRead) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(kSlotsPerRead, last_slot - first + 1));
    chunk.assign(size_t{n} * at.slot_length, 0);
    size_t got = 0;
    Status status = source.file().ReadAt(source.SlotOffset(static_cast<uint32_t>(first)),
                                         chunk.data(), chunk.size(), &got);
    if (!status.ok()) return status;
    for (uint32_t i = 0; i < n; ++i) {
      const auto position = static_cast<uint32_t>(first + i);
      const uint64_t offset = source.SlotOffset(position);
      const uint8_t* slot = chunk.data() + size_t{i} * at.slot_length;
      if (auto newer = journal.find(position); newer != journal.end()) slot = newer->second.data();
      if (slot[0] == kSlotFree) continue;
      if (slot[0] != kSlotUsed) {
        Lose(report, position, offset, "damaged (status byte " + Hex(slot[0]) + ")");
        continue;
      }
      std::span<const uint8_t> record(slot + kSlotRecordOffset, at.decl.record_length);
      if (const std::string clash = unique.Clash(record, position); !clash.empty()) {
        Lose(report, position, offset, clash);
        continue;
      }
      saved.emplace(position, SavedSlot{SlotGeneration(slot),
                                        std::vector<uint8_t>(record.begin(), record.end())});
    }
  }
  return Status();
}

// The losses past the slots read: a slot cut short at the end of the file, and the slots the
// header counts that the file no longer holds.
void NoteSlotsNotThere(const DataFile& source, const Layout& at,
                       const std::map<uint32_t, std::vector<uint8_t>>& journal, uint32_t last_slot,
                       uint64_t tail, SalvageReport& report) {
  if (tail != 0 && !journal.count(report.slots + 1)) {
    Lose(
        report, report.slots + 1, source.SlotOffset(report.slots + 1),
        "cut short (" + std::to_string(tail) + " of " + std::to_string(at.slot_length) + " bytes)");
  }
  if (at.header_ok && at.header.slot_count > last_slot + (tail != 0 ? 1u : 0u)) {
    const uint32_t missing = last_slot + (tail != 0 ? 2u : 1u);
    report.losses.push_back({missing, at.header.slot_count, source.SlotOffset(missing),
                             "beyond the end of the file (the header counts " +
                                 std::to_string(at.header.slot_count) + " slots)"});
  }
}

// The new file: every saved record at its position, every other slot free, then its keys.
// from_path: the damaged file, whose owner and permissions the new one takes.
Status WriteSalvagedFile(const std::string& from_path, const std::string& out_path,
                         const FileDecl& decl, uint32_t slot_length,
                         const std::map<uint32_t, SavedSlot>& saved) {
  OsFile created;
  Result<bool> made = DataFile::CreateEmpty(out_path, DeclToText(decl), decl.record_length,
                                            DataFile::NewFileId(), created, from_path);
  if (!made.ok()) return made.status;
  if (!made.value) {
    return Status(kAccessDenied, out_path).WithDetail("it exists already; give another name");
  }
  const uint32_t header_length = HeaderLengthFor(DeclToText(decl).size());
  const uint32_t last_saved = saved.empty() ? 0 : saved.rbegin()->first;
  auto next = saved.begin();
  Status status;
  std::vector<uint8_t> chunk;
  for (uint64_t first = 1; first <= last_saved && status.ok(); first += kSlotsPerRead) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(kSlotsPerRead, last_saved - first + 1));
    chunk.assign(size_t{n} * slot_length, 0);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t* slot = chunk.data() + size_t{i} * slot_length;
      if (next != saved.end() && next->first == first + i) {
        // The record keeps its generation, so that a form that shows it still knows it.
        MakeUsedSlot(slot, next->second.generation, next->second.record);
        ++next;
      } else {
        MakeFreeSlot(slot, slot_length, 0, 0);  // the rebuild below links the free slots
      }
    }
    status = created.WriteAt(header_length + (first - 1) * slot_length, chunk.data(), chunk.size());
  }
  created.Close();  // lets the rebuild below have the file
  if (!status.ok()) return status;
  RecordFile out(out_path, decl);
  Status opened = out.Open(Access::kExclusive);
  if (!opened.ok() && opened.code() != kKeyFileMustBeRebuilt) return opened;
  status = out.Build();
  Status closed = out.Close();
  return status.ok() ? closed : status;
}

}  // namespace

std::string SalvagePath(const std::string& path) { return BasePath(path) + "-SALVAGED.DAT"; }

Result<SalvageReport> SalvageFile(const std::string& path, const std::string& out_path,
                                  const std::optional<FileDecl>& given) {
  Result<SalvageReport> result;
  SalvageReport& report = result.value;
  DataFile source;
  result.status = source.Open(path, /*read_only=*/true);
  if (!result.ok()) return result;
  const OsFile& file = source.file();
  // Let a station in the middle of a change finish it first; a file nobody can use is read as
  // it is.
  Result<bool> locked = file.Lock(kChangeLock, LockKind::kShared, kChangeWait);
  if (!locked.ok() || !locked.value) {
    report.notes.push_back("the file was read while another station kept it busy");
  }
  Result<uint64_t> size = file.Size();
  if (!size.ok()) return {size.status, {}};
  Result<Layout> layout = FindLayout(file, size.value, given, report.notes);
  if (!layout.ok()) return {layout.status, {}};
  const Layout& at = layout.value;
  report.decl = at.decl;
  UseLayout(source, at);
  if (at.header_ok) report.records_said = at.header.record_count;

  const uint64_t body = size.value > at.header_length ? size.value - at.header_length : 0;
  report.slots = static_cast<uint32_t>(std::min<uint64_t>(body / at.slot_length, UINT32_MAX - 1));
  const uint64_t tail = body % at.slot_length;

  const std::map<uint32_t, std::vector<uint8_t>> journal = JournalImages(source, at, report);
  uint32_t last_slot = report.slots;
  if (!journal.empty()) last_slot = std::max(last_slot, journal.rbegin()->first);

  std::map<uint32_t, SavedSlot> saved;
  result.status = SaveIntactSlots(source, at, journal, last_slot, report, saved);
  if (!result.ok()) return result;
  NoteSlotsNotThere(source, at, journal, last_slot, tail, report);
  report.records_saved = static_cast<int64_t>(saved.size());

  result.status = WriteSalvagedFile(path, out_path, at.decl, at.slot_length, saved);
  if (result.ok()) result.status = CheckSaved(out_path, at.decl, saved);
  return result;
}

}  // namespace store
