#include "framework/rebuild_keys.h"

#include "framework/block_frame.h"
#include "framework/file_failure_text.h"
#include "framework/globals.h"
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

// Reads the next record of the walk held for this station, so that no other station's change
// can fall between this read and the child's rewrite (it would be overwritten with the values
// read before). A record another station keeps held is read without the hold, so the walk goes
// on past it; held says which it was.
store::Status NextHeld(store::RecordFile& child_file, bool& held) {
  // A file that cannot be held refuses the rewrite with its own cause, which is counted.
  (void)child_file.Hold(kFirstHoldWaitSeconds);
  store::Status status = child_file.Next();
  held = status.ok();
  if (status.code() == platform::error::kRecordIsAlreadyHeld) status = child_file.Next();
  return status;
}

// Rewrites or deletes the child now in the buffer; counts the outcome. A child that could not be
// held is not written: it counts as refused.
void ActOnChild(int action, const std::string& new_value, store::RecordFile& child_file,
                store::Field& field, bool held, ChildWalkCounts& counts) {
  store::Status status(platform::error::kRecordIsAlreadyHeld, child_file.path());
  if (held && action == kActionChange) {
    field.SetString(new_value);
    status = child_file.Put();
  } else if (held) {
    status = child_file.Delete();
  }
  if (status.ok()) {
    ++counts.changed;
  } else {
    if (held) (void)child_file.Release();  // fails only on a file that is not open
    ++counts.failed;
    counts.last_error = status.code();
    counts.last_status = status;
  }
}

}  // namespace

ChildWalkCounts WalkChildren(int action, const std::string& saved, const std::string& new_value,
                             store::RecordFile& child_file, std::size_t child_field,
                             std::optional<std::size_t> child_key,
                             const std::function<void(const ChildWalkCounts&)>& progress) {
  ChildWalkCounts counts;
  store::Field field = child_file.FieldAt(child_field);
  child_file.ClearRecord();
  bool held = false;
  // Thousands of children are rewritten in runs that share the store's locks and marks.
  store::RecordFile::ChangeBatch batch(child_file);
  auto finish = [&batch, &counts] {
    store::Status ended = batch.End();
    if (!ended.ok()) {
      ++counts.failed;
      counts.last_error = ended.code();
      counts.last_status = ended;
    }
    return counts;
  };
  if (!child_key) {
    if (!child_file.SetRecordOrder(1).ok()) return finish();
    while (NextHeld(child_file, held).ok()) {
      ++counts.read;
      if (SameKeyValue(field.GetString(), saved)) {
        ActOnChild(action, new_value, child_file, field, held, counts);
      } else if (held) {
        (void)child_file.Release();  // fails only on a file that is not open
      }
      if (progress) progress(counts);
    }
    return finish();
  }
  field.SetString(saved);
  if (!child_file.SetKeyToValue(*child_key).ok()) return finish();
  // The first record past the children ends the walk; it is no child, so it is not counted.
  while (NextHeld(child_file, held).ok()) {
    if (!SameKeyValue(field.GetString(), saved)) {
      if (held) (void)child_file.Release();  // fails only on a file that is not open
      break;
    }
    ++counts.read;
    ActOnChild(action, new_value, child_file, field, held, counts);
    if (progress) progress(counts);
  }
  return finish();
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

std::string ThreeDigits(int count) {
  std::string digits = std::to_string(count);
  return digits.size() >= 3 ? digits : std::string(3 - digits.size(), ' ') + digits;
}

}  // namespace

void CascadeToChildren(const std::string& saved, const store::Field& parent,
                       store::RecordFile& child_file, std::size_t child_field,
                       std::optional<std::size_t> child_key) {
  std::string new_value = parent.GetString();
  if (REQACTION == kActionAdd) return;
  if (REQACTION == kActionChange && Trimmed(new_value) == Trimmed(saved)) return;
  if (REQACTION != kActionChange && REQACTION != kActionDelete) return;
  CascadeInProgressWindow(REQACTION, saved, new_value, child_file, child_field, child_key, {});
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
  if (counts.failed > 0) {
    control::Stop(std::to_string(counts.failed) +
                  " child records not updated: " + FileFailureText(counts.last_status));
  }
  return counts;
}

}  // namespace framework
