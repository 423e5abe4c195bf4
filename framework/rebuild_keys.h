// Keeping child records in step with their parent record (CascadeToChildren): when a form changes
// the key value of a parent record, the children that refer to it get the new value; when it
// deletes the parent, they are deleted. A small progress window shows the counts while it works.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/screen/form.h"
#include "platform/screen/screen.h"
#include "platform/store/field.h"
#include "platform/store/record_file.h"

namespace framework {

inline constexpr uint8_t kCascadeWindowAttr =
    screen::colour::Attr(screen::colour::White, screen::colour::Blue);

// The empty framed window a cascade shows its progress in. A cascade that leaves the children
// as they are says why in the same place, so the volunteer finds it where the counts would be.
screen::FormLayout CascadeWindow();

// Two-argument form: copies the parent key field's value into saved. A form calls it when it
// loads a parent record, before the user may change it.
void RememberParentKey(std::string& saved, const store::Field& parent);

// Carries the parent form's action out on the children of child_file whose field child_field
// equals saved. 1 (add), or 2 (change) with parent still equal to saved, returns at once. 2
// rewrites each child with the parent's new value, 3 deletes each child. With child_key (a key
// whose first component is child_field) the children are found through the key, else by reading the
// whole file in record order. The child record buffer is cleared first. Children are matched as
// their key matches them: letter case and trailing blanks do not count. While it works the progress
// window shows "Changed" or "Deleted" and both counts. A rewrite or delete that the store refuses
// (a child held by another station) is reported in the stop window after the walk, so that nobody
// believes the children were all updated.
void CascadeToChildren(int action, const std::string& saved, const store::Field& parent,
                       store::RecordFile& child_file, std::size_t child_field,
                       std::optional<std::size_t> child_key);

struct ChildWalkCounts;

// The walk of CascadeToChildren for an action given outright (2 or 3), with the progress
// window and the stop window for refused children; after_each (may be empty) is called after
// every child record read. A child another station holds is waited for as the forms wait, with
// "Waiting for another station" on the message line and Esc to give up; a wait given up ends
// the walk (gave_up) without the stop window. Returns what the walk did.
ChildWalkCounts CascadeInProgressWindow(
    int action, const std::string& saved, const std::string& new_value,
    store::RecordFile& child_file, std::size_t child_field, std::optional<std::size_t> child_key,
    const std::function<void(const ChildWalkCounts&)>& after_each);

// What one walk over the children did.
struct ChildWalkCounts {
  int read = 0;     // child records read
  int changed = 0;  // children rewritten or deleted
  int failed = 0;   // rewrites or deletes the store refused
  int last_error = 0;
  bool gave_up = false;       // a held child was waited for in vain: the walk stopped there
  store::Status last_status;  // the last refusal itself, for its file and the system's error
};

// The walk itself, without any window: action 2 rewrites, 3 deletes; progress is called after
// every record read. Each child is held and read again before it is written; one another
// station holds is waited for (the wait in force, Esc gives up; before_waiting, when given, runs
// before the waiting message shows). The walk keeps no place in the file between its reads, so
// whatever other stations write between the change batch's runs, every child still under the
// old value is found. Used by CascadeToChildren; exposed for the record-level tests.
ChildWalkCounts WalkChildren(int action, const std::string& saved, const std::string& new_value,
                             store::RecordFile& child_file, std::size_t child_field,
                             std::optional<std::size_t> child_key,
                             const std::function<void(const ChildWalkCounts&)>& progress,
                             const std::function<void()>& before_waiting = {});

// True when two field values are the same key value: trailing blanks ignored, letter case
// ignored.
bool SameKeyValue(std::string_view a, std::string_view b);

}  // namespace framework
