// What deleting a parent record would do to its children, worked out before the user is asked,
// by the same rule the cascade follows when the delete is written (child_cascade.h): the
// children go with the parent unless another parent record keeps its key value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/child_cascade.h"
#include "platform/store/record_file.h"

namespace framework {

struct DeleteTakes {
  // Another parent record has the same key value (as the key compares): the children stay.
  bool value_kept = false;
  // How many children go with the parent: 0 when the value is kept, nullopt when they cannot be
  // counted (the child key cannot be read, or the declaration names none).
  std::optional<int64_t> children;
};

// For the current record of parent, whose key value is in parent_field of the record buffer.
// The buffers and current records of both files are as they were afterwards.
DeleteTakes WhatDeleteTakes(store::RecordFile& parent, std::size_t parent_field,
                            const ChildCascade& children);

// The children whose child_field the child key finds under value (letter case and trailing
// blanks do not count), from the places of the value's first and last entries in the key: a few
// key lookups, never a walk over the children. The child file's buffer and current record are
// as they were afterwards. nullopt when the key cannot be read or there is none.
std::optional<int64_t> ChildrenWithValue(const ChildCascade& children, const std::string& value);

}  // namespace framework
