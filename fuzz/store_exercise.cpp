#include "fuzz/store_exercise.h"

#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/store/error_code.h"

namespace fuzz {
namespace {

// Picks small numbers from the input's choice bytes, cycling; 0 when there are none.
class Choices {
 public:
  explicit Choices(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t Next() {
    if (bytes_.empty()) return 0;
    uint32_t value = bytes_[at_ % bytes_.size()];
    ++at_;
    return value;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

template <typename Step>
void WalkAll(int64_t entry_limit, const char* what, Step step) {
  int64_t count = 0;
  while (step().ok()) {
    if (++count > entry_limit) Fail(std::string(what) + " does not end");
  }
}

void WalkKey(store::RecordFile& file, size_t key, int64_t entry_limit) {
  if (file.SetKeyStart(key).ok()) {
    WalkAll(entry_limit, "a forward key walk", [&] { return file.Next(); });
  }
  if (file.SetKeyEnd(key).ok()) {
    WalkAll(entry_limit, "a backward key walk", [&] { return file.Previous(); });
  }
}

}  // namespace

void ExerciseOpenFile(store::RecordFile& file, int64_t entry_limit,
                      std::span<const uint8_t> choices) {
  Choices pick(choices);
  const size_t keys = file.decl().keys.size();
  store::Result<int64_t> count = file.RecordCount();

  if (file.SetRecordOrder(1).ok()) {
    WalkAll(entry_limit, "a record-order walk", [&] { return file.Next(); });
  }
  for (size_t key = 0; key < keys; ++key) WalkKey(file, key, entry_limit);

  for (size_t key = 0; key < keys; ++key) {
    // The n-th entry, then the ordinal of what was read: the table's scroll bar and jumps.
    int64_t n = count.ok() ? static_cast<int64_t>(pick.Next()) % (count.value + 2) : 1;
    if (file.SetKeyToOrdinal(key, n).ok() && file.Next().ok()) {
      (void)file.OrdinalPosition(key);
      (void)file.Next();
      (void)file.Previous();
    }
    // A seek to a value made of input bytes, and a lookup of it.
    file.ClearRecord();
    std::span<uint8_t> record = file.Record();
    for (size_t i = 0; i < record.size() && i < 8; ++i) {
      record[(pick.Next() * 7 + i) % record.size()] = static_cast<uint8_t>(pick.Next());
    }
    if (file.SetKeyToValue(key).ok()) (void)file.Next();
    (void)file.GetByKey(key);
  }

  // The writes below, one at a time or inside a change batch as a cascade makes them.
  std::optional<store::RecordFile::ChangeBatch> batch;
  if (pick.Next() & 1) batch.emplace(file);

  // Reads by position, held, and a change written back: the update form's path.
  int32_t position = static_cast<int32_t>(pick.Next() % 64) + 1;
  if (file.Hold(0).ok() && file.Get(position).ok()) {
    std::span<uint8_t> record = file.Record();
    if (!record.empty()) record[pick.Next() % record.size()] ^= 0x21;
    (void)file.Put();
  }
  (void)file.Release();

  // An add and the delete of it, then the delete of another record.
  file.ClearRecord();
  std::span<uint8_t> record = file.Record();
  for (size_t i = 0; i < record.size() && i < 16; ++i) record[i] = static_cast<uint8_t>('A' + i);
  if (file.Add().ok()) (void)file.Delete();
  if (file.Get(static_cast<int32_t>(pick.Next() % 64) + 1).ok()) (void)file.Delete();
  if (batch) {
    // Only a failed write to the disk could keep a batch from ending.
    store::Status ended = batch->End();
    if (!ended.ok()) Fail("a change batch did not end: " + ended.ToString());
  }
  (void)file.RecordCount();
  for (size_t key = 0; key < keys; ++key) WalkKey(file, key, entry_limit);
}

void OpenAndExercise(const std::string& path, int64_t entry_limit,
                     std::span<const uint8_t> choices) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) return;
  store::RecordFile file(path, report.value.decl);
  store::Status status = file.Open(store::Access::kShared);
  bool rebuilt = false;
  if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
    (void)file.Close();
    status = file.Open(store::Access::kExclusive);
    if (status.code() == platform::error::kKeyFileMustBeRebuilt && file.IsOpen()) {
      status = file.Build();
      rebuilt = status.ok();
    }
  }
  if (!status.ok() || !file.IsOpen()) return;
  ExerciseOpenFile(file, entry_limit, choices);
  Require(file.Close().ok(), "closing an open file failed");
  // After a rebuild the files are sound again, and the store's own writes must keep them so.
  if (rebuilt) {
    store::Status again = file.Open(store::Access::kShared);
    if (!again.ok())
      Fail("a rebuilt file written by the store no longer opens: " + again.ToString());
    (void)file.Close();
  }
  (void)store::InspectFile(path);
}

}  // namespace fuzz
