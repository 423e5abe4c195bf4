/*
 * Walks a record file along one of its keys for a browse table. Key values travel as the raw bytes
 * of the key's fields: KeyBytes copies them out of the record buffer after a read, and PutKeyBytes
 * writes them back when a seek needs them there. Next and Previous pass their outcome through
 * EndStep, which returns 0 both for the end of the key and for a failure; Unreadable tells the two
 * apart. Nested page reads share one read scope and keep a failure until the fill is over.
 */
#include "framework/browse_record_cursor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/file_failure_text.h"
#include "framework/open_files.h"
#include "platform/store/error_code.h"

namespace framework {
namespace {

bool IsText(store::FieldType type) {
  return type == store::FieldType::kString || type == store::FieldType::kGroup;
}

// Keeps the record buffer as it was around a positioning call that must write key values into it.
class BufferKeeper {
 public:
  // Must be created before key values are written to the buffer; the destructor then restores the
  // whole record on every way out of the seek.
  explicit BufferKeeper(store::RecordFile& file)
      : file_(file), saved_(file.Record().begin(), file.Record().end()) {}
  ~BufferKeeper() { std::copy(saved_.begin(), saved_.end(), file_.Record().begin()); }
  BufferKeeper(const BufferKeeper&) = delete;
  BufferKeeper& operator=(const BufferKeeper&) = delete;

 private:
  store::RecordFile& file_;
  std::vector<uint8_t> saved_;
};

}  // namespace

RecordCursor::RecordCursor(store::RecordFile& file, size_t key) : file_(file), key_(key) {
  const store::FileDecl& decl = file_.decl();
  for (const std::string& name : decl.keys.at(key_).components) {
    // A component name the file has no field for is skipped, so components_ can end up empty.
    if (std::optional<size_t> index = file_.FieldIndex(name)) components_.push_back(*index);
  }
  if (!components_.empty() && !IsText(decl.fields[components_[0]].type)) {
    first_kind_ = FirstComponentKind::Number;
  }
}

std::string RecordCursor::KeyBytes() const {
  std::string bytes;
  std::span<const uint8_t> record = file_.Record();
  for (size_t index : components_) {
    const store::FieldDecl& field = file_.decl().fields[index];
    // Fields follow each other in key order without gaps: widths 4 and 20 give 24 bytes, the
    // second field starting at byte 4. PutKeyBytes relies on the same layout.
    bytes.append(reinterpret_cast<const char*>(record.data()) + field.offset, field.width);
  }
  return bytes;
}

void RecordCursor::PutKeyBytes(const std::string& bytes) {
  std::span<uint8_t> record = file_.Record();
  size_t at = 0;
  for (size_t index : components_) {
    const store::FieldDecl& field = file_.decl().fields[index];
    // Bytes too short for the next field end the copy, leaving that field and the later ones as
    // the buffer has them.
    if (at + field.width > bytes.size()) return;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), field.width,
                record.begin() + field.offset);
    at += field.width;
  }
}

// Sets the components after the first to their lowest values, so that a seek lands ahead of the
// records sharing the first one. Otherwise it would start from whatever the buffer happened to
// hold in them.
void RecordCursor::LowestAfterFirst() {
  for (size_t i = 1; i < components_.size(); ++i) {
    store::Field field = file_.FieldAt(components_[i]);
    const store::FieldDecl& decl = field.decl();
    switch (decl.type) {
      case store::FieldType::kString:
      case store::FieldType::kGroup:
      case store::FieldType::kByte:
        std::fill(field.bytes().begin(), field.bytes().end(), uint8_t{0});
        break;
      case store::FieldType::kShort:
        field.SetLong(std::numeric_limits<int16_t>::min());
        break;
      case store::FieldType::kLong:
        field.SetLong(std::numeric_limits<int32_t>::min());
        break;
      case store::FieldType::kReal:
        field.SetReal(-DBL_MAX);
        break;
      case store::FieldType::kDecimal:
        // The most negative value the declared digits can hold.
        field.SetReal(-(std::pow(10.0, decl.digits - decl.places) - std::pow(10.0, -decl.places)));
        break;
    }
  }
}

void RecordCursor::TakeCurrent() { current_ = {KeyBytes(), file_.CurrentPosition()}; }

void RecordCursor::SeekStart() { KeepSeekStatus(file_.SetKeyStart(key_)); }

void RecordCursor::SeekEnd() { KeepSeekStatus(file_.SetKeyEnd(key_)); }

void RecordCursor::SeekEntry(const CursorEntry& entry) {
  BufferKeeper keep(file_);
  PutKeyBytes(entry.key);
  KeepSeekStatus(file_.SetKeyToValue(key_, entry.position));
}

void RecordCursor::SeekBufferKey() { KeepSeekStatus(file_.SetKeyToValue(key_)); }

void RecordCursor::SeekFirstComponent(std::string_view value) {
  if (components_.empty()) return SeekStart();
  BufferKeeper keep(file_);
  file_.FieldAt(components_[0]).SetString(value);
  LowestAfterFirst();
  KeepSeekStatus(file_.SetKeyToValue(key_));
}

void RecordCursor::SeekOrdinal(int64_t ordinal) {
  KeepSeekStatus(file_.SetKeyToOrdinal(key_, ordinal));
}

int32_t RecordCursor::EndStep(const store::Status& status) {
  // The first step of a new page fill drops the failure of an earlier one. BeginPageRead only sets
  // the flag, so the old failure can still be read until a step is made.
  if (walk_starts_failure_afresh_) {
    walk_starts_failure_afresh_ = false;
    step_failure_ = store::Status();
  }
  if (status.ok()) {
    // Within a page fill a failure stays until the fill is over: the table must see it.
    if (page_reads_ == 0) step_failure_ = store::Status();
    TakeCurrent();
    return file_.CurrentPosition();
  }
  // Only "no record beyond" is the end of the key; anything else (the keys are damaged, the file
  // is not open) is a failure the table must show, not an end.
  if (status.code() != platform::error::kRecordNotAvailable) {
    step_failure_ = status;
  } else if (page_reads_ == 0) {
    step_failure_ = store::Status();
  }
  return 0;
}

int32_t RecordCursor::Next() {
  // After a failed seek the file is not stepped, because its place in the key is not the one asked
  // for; the seek's own status is reported instead.
  if (!seek_failure_.ok()) return EndStep(seek_failure_);
  return EndStep(file_.Next());
}

int32_t RecordCursor::Previous() {
  if (!seek_failure_.ok()) return EndStep(seek_failure_);
  return EndStep(file_.Previous());
}

// An empty result means that nothing failed. BrowsePage::FillForward depends on this to tell a
// real end of the key from a broken walk.
std::string RecordCursor::Unreadable() {
  if (!file_.IsOpen()) return UnopenedFileText(file_);
  if (step_failure_.ok()) return {};
  const std::string title = FileTitle(file_);
  if (step_failure_.code() == platform::error::kKeyFileMustBeRebuilt) {
    return KeysMustBeRebuiltText(title);
  }
  return FileFailureText(step_failure_, title);
}

bool RecordCursor::Mend() {
  if (!file_.IsOpen() || step_failure_.code() != platform::error::kKeyFileMustBeRebuilt) {
    return false;
  }
  // The scope of a fill still under way is dropped before the rebuild. With the count at 0, a
  // later EndPageRead finds nothing to close.
  read_scope_.reset();
  page_reads_ = 0;
  if (!RebuildKeysWhileRunning(file_).ok()) return false;
  step_failure_ = store::Status();
  return true;
}

bool RecordCursor::Read(int32_t position) {
  if (position <= 0 || !file_.Get(position).ok()) return false;
  TakeCurrent();
  return true;
}

int64_t RecordCursor::Ordinal(int32_t position) {
  // OrdinalPosition takes no position, so the record is fetched first. Unlike Read, this leaves
  // current_ as it was.
  if (position <= 0 || !file_.Get(position).ok()) return 0;
  store::Result<int64_t> place = file_.OrdinalPosition(key_);
  return place.ok() ? place.value : 0;
}

int64_t RecordCursor::Count() {
  store::Result<int64_t> count = file_.RecordCount();
  return count.ok() ? count.value : 0;
}

// The cache only makes reads faster: a file that cannot have one (not open) fails the reads.
void RecordCursor::RequestCache(double fraction) {
  (void)file_.RequestReadCache(key_, fraction);
}

void RecordCursor::ReleaseCache() { (void)file_.ReleaseReadCache(key_); }

void RecordCursor::BeginPageRead() {
  if (page_reads_ == 0) walk_starts_failure_afresh_ = true;
  // Only the outermost page read opens the scope, and only its end closes it: for two nested reads
  // the count runs 1, 2, 1, 0.
  if (page_reads_++ == 0) read_scope_.emplace(file_);
}

void RecordCursor::EndPageRead() {
  if (page_reads_ > 0 && --page_reads_ == 0) read_scope_.reset();
}

}  // namespace framework
