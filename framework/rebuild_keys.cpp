#include "framework/rebuild_keys.h"

#include <algorithm>
#include <vector>

#include "framework/block_frame.h"
#include "framework/file_failure_text.h"
#include "framework/form_action.h"
#include "framework/globals.h"
#include "framework/key_value_edge.h"
#include "framework/open_screen.h"
#include "framework/station_check.h"
#include "platform/clock/clock.h"
#include "platform/control/stop_window.h"
#include "platform/screen/window.h"
#include "platform/store/error_code.h"
#include "platform/text/letter_case.h"

namespace framework {

bool SameKeyValue(std::string_view a, std::string_view b) {
  return text::SameIgnoringCase(Trimmed(a), Trimmed(b));
}

void RememberParentKey(std::string& saved, const store::Field& parent) {
  saved = parent.GetString();
}

namespace {

// Holds the child at position and reads it again, so that no other station's change can fall
// between this read and the child's rewrite (it would be overwritten with the values read
// before). A child another station holds is waited for as the forms wait; the change batch lets
// its lock go meanwhile. waited: the user gave up, or the wait ran out.
store::Status HoldChild(store::RecordFile& child_file, int32_t position,
                        const std::function<void()>& before_waiting, bool& waited_in_vain) {
  // A file that cannot be held refuses the read with its own cause, which is counted.
  (void)child_file.Hold(kFirstHoldWaitSeconds);
  store::Status read = child_file.Get(position);
  waited_in_vain = false;
  if (read.code() != platform::error::kRecordIsAlreadyHeld) return read;
  const WaitEnd end = WaitForHeldRead(
      [&] {
        (void)child_file.Hold(0);
        store::Status again = child_file.Get(position);
        // Other stations must not wait for this one's batch while it waits.
        if (again.code() == platform::error::kRecordIsAlreadyHeld) {
          (void)child_file.PauseChangeBatch();  // an error comes back from the batch's end
        }
        return again;
      },
      read,
      [&] {
        (void)child_file.PauseChangeBatch();
        if (before_waiting) before_waiting();
      });
  waited_in_vain = end != WaitEnd::kDone;
  return read;
}

void CountRefusal(const store::Status& status, ChildWalkCounts& counts) {
  ++counts.failed;
  counts.last_error = status.code();
  counts.last_status = status;
}

// Rewrites or deletes the held child now in the buffer; counts the outcome.
bool ActOnChild(int action, const std::string& new_value, store::RecordFile& child_file,
                store::Field& field, ChildWalkCounts& counts) {
  store::Status status;
  if (action == kActionChange) {
    field.SetString(new_value);
    status = child_file.Put();
  } else {
    status = child_file.Delete();
  }
  if (status.ok()) {
    ++counts.changed;
    return true;
  }
  (void)child_file.Release();  // fails only on a file that is not open
  CountRefusal(status, counts);
  return false;
}

}  // namespace

ChildWalkCounts WalkChildren(int action, const std::string& saved, const std::string& new_value,
                             store::RecordFile& child_file, std::size_t child_field,
                             std::optional<std::size_t> child_key,
                             const std::function<void(const ChildWalkCounts&)>& progress,
                             const std::function<void()>& before_waiting) {
  ChildWalkCounts counts;
  store::Field field = child_file.FieldAt(child_field);
  child_file.ClearRecord();
  // Thousands of children are rewritten in runs that share the store's locks and marks.
  store::RecordFile::ChangeBatch batch(child_file);
  // The walk never keeps its place in the file between reads: other stations write between the
  // batch's runs. In record order it goes on from the next position; through the key it seeks
  // the old value again, where every child not yet done is still found and those done are not,
  // except those that stay under it (refused, or renamed in letter case only): it goes on past
  // the last of these.
  int32_t next_position = 1;
  std::vector<uint8_t> stayed;  // the buffer of the last child that stays under the old value
  int32_t stayed_at = 0;
  int32_t gone_at = 0;
  auto seek = [&]() -> store::Status {
    if (!child_key) return child_file.SetRecordOrder(next_position);
    if (stayed_at == 0) {
      SetBufferToValueEdge(child_file, *child_key, child_field, saved, ValueEdge::kBefore);
      return child_file.SetKeyToValue(*child_key);
    }
    std::copy(stayed.begin(), stayed.end(), child_file.Record().begin());
    return child_file.SetKeyToValue(*child_key, stayed_at + 1);
  };
  for (;;) {
    if (!seek().ok() || !child_file.Next().ok()) break;
    const int32_t position = child_file.CurrentPosition();
    next_position = position + 1;
    if (!SameKeyValue(field.GetString(), saved)) {
      if (child_key) break;  // the first record past the children ends the walk
      ++counts.read;
      if (progress) progress(counts);
      continue;
    }
    bool waited_in_vain = false;
    store::Status held = HoldChild(child_file, position, before_waiting, waited_in_vain);
    if (waited_in_vain) {
      // The user gave up waiting (or the wait ran out): the rest is left for later.
      CountRefusal(held, counts);
      counts.gave_up = true;
      break;
    }
    if (held.code() == platform::error::kRecordNotFound) {  // deleted meanwhile
      if (position == gone_at) break;  // still found where nothing is: the key disagrees
      gone_at = position;
      continue;
    }
    bool stays = !held.ok();
    if (held.ok() && !SameKeyValue(field.GetString(), saved)) {
      (void)child_file.Release();  // another station moved it meanwhile; fails only if not open
      continue;
    }
    ++counts.read;
    if (held.ok()) {
      stays = !ActOnChild(action, new_value, child_file, field, counts) ||
              (action == kActionChange && SameKeyValue(new_value, saved));
    } else {
      CountRefusal(held, counts);
    }
    if (stays && child_key) {
      if (!held.ok() && !child_file.Get(position).ok()) break;  // its key value, to go on past it
      stayed.assign(child_file.Record().begin(), child_file.Record().end());
      stayed_at = position;
    }
    if (progress) progress(counts);
  }
  store::Status ended = batch.End();
  if (!ended.ok()) CountRefusal(ended, counts);
  return counts;
}

screen::FormLayout CascadeWindow() {
  screen::FormLayout window;
  window.row = 13;
  window.column = 26;
  window.height = 5;
  window.width = 40;
  window.attr = kCascadeWindowAttr;
  window.decorations = BlockFrame(1, 1, 4, 39, kCascadeWindowAttr);
  return window;
}

namespace {

namespace colour = screen::colour;
constexpr uint8_t kWindowAttr = kCascadeWindowAttr;
constexpr uint8_t kCountAttr = colour::Attr(colour::Black, colour::LightGrey);

screen::FormLayout ProgressWindow(std::string_view word) {
  screen::FormLayout window = CascadeWindow();
  window.decorations.push_back(
      screen::FixedText{2, 3, "Rebuilding Child File  Checked:", kWindowAttr});
  std::string slot(word);
  slot.resize(7, ' ');
  window.decorations.push_back(screen::FixedText{3, 26, slot, kWindowAttr});
  window.decorations.push_back(screen::FixedText{3, 33, ":", kWindowAttr});
  return window;
}

// How often the progress window's counts are sent to the terminal while the walk goes on.
constexpr int64_t kProgressShowIntervalMs = 100;

std::string NotUpdatedText(const ChildWalkCounts& counts) {
  return std::to_string(counts.failed) +
         " child records not updated: " + FileFailureText(counts.last_status);
}

std::string ThreeDigits(int count) {
  std::string digits = std::to_string(count);
  return digits.size() >= 3 ? digits : std::string(3 - digits.size(), ' ') + digits;
}

}  // namespace

void CascadeToChildren(int action, const std::string& saved, const store::Field& parent,
                       store::RecordFile& child_file, std::size_t child_field,
                       std::optional<std::size_t> child_key) {
  std::string new_value = parent.GetString();
  if (action == kActionAdd) return;
  if (action == kActionChange && Trimmed(new_value) == Trimmed(saved)) return;
  if (action != kActionChange && action != kActionDelete) return;
  ChildWalkCounts counts =
      CascadeInProgressWindow(action, saved, new_value, child_file, child_field, child_key, {});
  if (counts.gave_up) control::Stop(NotUpdatedText(counts));
}

ChildWalkCounts CascadeInProgressWindow(
    int action, const std::string& saved, const std::string& new_value,
    store::RecordFile& child_file, std::size_t child_field, std::optional<std::size_t> child_key,
    const std::function<void(const ChildWalkCounts&)>& after_each) {
  std::unique_ptr<screen::OpenForm> window =
      OpenWindow(ProgressWindow(action == kActionChange ? "Changed" : "Deleted"),
                 kShadowRight | kShadowBottom);
  // The counts change with every child, but reach the terminal only a few times a second, and
  // never while the walk's change batch keeps other stations waiting: a terminal that has
  // stalled may hold up this station, not the others.
  int64_t last_shown = platform::CurrentClock().MonotonicMs();
  auto show = [&](const ChildWalkCounts& counts, bool now) {
    if (!window) return;
    window->window().Write(2, 34, ThreeDigits(counts.read), kCountAttr);
    window->window().Write(3, 34, ThreeDigits(counts.changed), kCountAttr);
    const int64_t time = platform::CurrentClock().MonotonicMs();
    if (!now && time - last_shown < kProgressShowIntervalMs) return;
    last_shown = time;
    (void)child_file.PauseChangeBatch();  // an error comes back from the batch's end
    screen::Current().Present();
  };
  show(ChildWalkCounts{}, true);
  ChildWalkCounts counts =
      WalkChildren(action, saved, new_value, child_file, child_field, child_key,
                   [&show, &after_each](const ChildWalkCounts& so_far) {
                     show(so_far, false);
                     if (after_each) after_each(so_far);
                   });
  show(counts, true);
  window.reset();
  // A wait given up is the caller's to tell: it knows what becomes of the rest.
  if (counts.failed > 0 && !counts.gave_up) control::Stop(NotUpdatedText(counts));
  return counts;
}

}  // namespace framework
