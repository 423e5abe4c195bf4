#include "framework/what_delete_takes.h"

#include <algorithm>
#include <vector>

#include "framework/key_value_edge.h"
#include "framework/rebuild_keys.h"

namespace framework {
namespace {

// A file's record buffer and current record, back as they were when this goes.
class KeptRecord {
 public:
  explicit KeptRecord(store::RecordFile& file)
      : file_(file),
        record_(file.Record().begin(), file.Record().end()),
        current_(file.CurrentPosition()) {}
  ~KeptRecord() {
    // The reads made another record current: the one before comes back, or none if it has gone.
    if (current_ == 0 || !file_.Get(current_).ok()) file_.ForgetCurrent();
    std::copy(record_.begin(), record_.end(), file_.Record().begin());
  }
  KeptRecord(const KeptRecord&) = delete;
  KeptRecord& operator=(const KeptRecord&) = delete;

 private:
  store::RecordFile& file_;
  std::vector<uint8_t> record_;
  int32_t current_;
};

// Where an entry with value and every later component of the key at its lowest (or highest)
// would stand in the key, before every entry of that value (no record is current).
std::optional<int64_t> PlaceOf(const ChildCascade& children, const std::string& value,
                               bool highest) {
  store::RecordFile& file = *children.child_file;
  SetBufferToValueEdge(file, *children.child_key, children.child_field, value,
                       highest ? ValueEdge::kAfter : ValueEdge::kBefore);
  file.ForgetCurrent();
  store::Result<int64_t> place = file.OrdinalPosition(*children.child_key);
  if (!place.ok()) return std::nullopt;
  return place.value;
}

// True when the entry at that place of the key is a child of the value.
bool HasValue(const ChildCascade& children, int64_t place, const std::string& value) {
  store::RecordFile& file = *children.child_file;
  if (!file.SetKeyToOrdinal(*children.child_key, place).ok() || !file.Next().ok()) {
    return false;
  }
  return SameKeyValue(file.FieldAt(children.child_field).GetString(), value);
}

}  // namespace

std::optional<int64_t> ChildrenWithValue(const ChildCascade& children, const std::string& value) {
  if (children.child_file == nullptr || !children.child_key || !children.child_file->IsOpen()) {
    return std::nullopt;
  }
  KeptRecord kept(*children.child_file);
  std::optional<int64_t> first = PlaceOf(children, value, false);
  std::optional<int64_t> after = PlaceOf(children, value, true);
  if (!first || !after) return std::nullopt;
  // Only an entry whose later components are all at their highest stands at or after that place.
  while (HasValue(children, *after, value)) ++*after;
  return *after - *first;
}

DeleteTakes WhatDeleteTakes(store::RecordFile& parent, std::size_t parent_field,
                            const ChildCascade& children) {
  DeleteTakes takes;
  const std::string value = parent.FieldAt(parent_field).GetString();
  // The record to go is still there, so it is passed as the one to leave out.
  takes.value_kept = ParentValueRemains(parent, children.parent_key, parent_field, value, value,
                                        parent.CurrentPosition());
  takes.children =
      takes.value_kept ? std::optional<int64_t>(0) : ChildrenWithValue(children, value);
  return takes;
}

}  // namespace framework
