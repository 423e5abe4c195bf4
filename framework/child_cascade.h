// A parent record whose key value its children copy (a category's name on its tapes), written
// together with what follows for the children: renamed with it, or deleted with it.
//
// The cascade is made safe in two ways. Children follow only when no other parent record keeps
// the old value (duplicate names are allowed, and the children of a name that still exists stay
// as they are). And its intent is on disk before the parent record changes (cascade_intent.h),
// so that a cascade cut short is finished at the next opening of the files, exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/record_file.h"

namespace framework {

// What a parent's form declares about its children.
struct ChildCascade {
  std::size_t parent_key = 0;  // a key of the parent whose first component is its key field
  store::RecordFile* child_file = nullptr;  // not owned
  std::size_t child_field = 0;
  std::optional<std::size_t> child_key;  // a child key whose first component is child_field
  std::string children_name;             // plural, for the window ("tapes")
};

// The parent side of a cascade: its file, the field whose value the children copy, and what
// the windows call one of its records ("Category").
struct CascadeParent {
  store::RecordFile& file;
  std::size_t key_field;
  std::string_view record_name;
};

// The write a form makes of the parent record.
struct ParentWrite {
  int action = 0;         // kActionChange or kActionDelete carry over; any other writes alone
  std::string old_value;  // the key value the record had when it was read
  int32_t position = 0;   // the parent record's position, 0 when it is being added
  // Its Put or Delete, or an Add for a change of a record another station deleted.
  std::function<store::Status()> write;
};

// Writes the parent through write.write and carries the write over to the children when the
// action is a delete, or a change with the key value changed. The intent is recorded first;
// when that fails nothing is written and its failure comes back. A write that fails leaves the
// children alone. When another parent record keeps the old value (as the key compares), the
// children stay as they are and the window says so.
store::Status WriteParentWithCascade(const CascadeParent& parent, const ChildCascade& children,
                                     const ParentWrite& write);

// True when a parent record other than the one written at position with exactly new_value (0 and
// "" for a delete) has old_value as its key value, compared as the key compares (letter case
// and trailing blanks do not count). The parent's record buffer and current record are as they
// were afterwards.
bool ParentValueRemains(store::RecordFile& parent, std::size_t parent_key, std::size_t parent_field,
                        const std::string& old_value, const std::string& new_value,
                        int32_t position);

// Finishes every cascade in the folders of open_files whose station went before it was done,
// with the progress window; called whenever the program has opened its files. A file among
// open_files is used as it is; the other parent or child files are opened for the time it takes
// (from their own declaration). A cascade that cannot be finished now is left for a later start.
// Only an intent that names data files of its own folder, with their keys and fields, and that
// agrees with the parent file is carried out (a delete: no parent of the old value remains; a
// rename: the new value is there, or a later intent goes on from it); one whose parent still has
// the old value is dropped. Anything else found under an intent's name is left alone, and the
// stop window names it once a run with what to do. Returns how many it finished.
int FinishInterruptedCascades(const std::vector<store::RecordFile*>& open_files);

// For the crash tests: called at each step of a cascade ("intent", "parent", "child", "done"),
// so that a test can end the process at any of them.
void SetCascadeStepHook(std::function<void(std::string_view step)> hook);

}  // namespace framework
