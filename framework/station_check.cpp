#include "framework/station_check.h"

#include <algorithm>
#include <string>

#include "framework/center_text.h"
#include "framework/form_action.h"
#include "framework/globals.h"
#include "framework/wait_for_others.h"
#include "platform/screen/accept.h"

namespace framework {

namespace {

double& HeldWait() {
  static double seconds = kHeldRecordWaitSeconds;
  return seconds;
}

void Load(store::RecordFile& file, const std::vector<uint8_t>& image) {
  std::copy(image.begin(), image.end(), file.Record().begin());
}

}  // namespace

WaitEnd WaitForHeldRead(const std::function<store::Status()>& read_held, store::Status& read,
                        const std::function<void()>& before_showing) {
  const std::string message_before = MESSAGE_LINE;
  bool shown = false;
  const WaitEnd end = WaitForOthers(
      HeldWait(),
      [&] {
        read = read_held();
        return read.code() != platform::error::kRecordIsAlreadyHeld;
      },
      [&] {
        if (before_showing) before_showing();
        MESSAGE_LINE = CenteredText("Waiting for another station", kMessageLineWidth);
        screen::ShowFieldsOnScreen();
        screen::Current().Present();
        shown = true;
      });
  if (shown) {
    MESSAGE_LINE = message_before;
    screen::ShowFieldsOnScreen();
  }
  return end;
}

namespace {

// Another station holds the record: the second, long wait for it. Esc gives up: the record is
// then still held, as after the whole wait, and nothing is written.
store::Status WaitForHeldRecord(store::RecordFile& file, int32_t position) {
  store::Status read;
  WaitForHeldRead(
      [&] {
        (void)file.Hold(0);  // a file that cannot be held refuses the read with its cause
        return file.Get(position);
      },
      read);
  return read;
}

}  // namespace

void SetHeldRecordWait(double seconds) { HeldWait() = seconds; }
double HeldRecordWait() { return HeldWait(); }

StationCheckResult CheckChangedByAnotherStation(store::RecordFile& file,
                                                store::RecordIdentity shown, int action,
                                                std::vector<uint8_t>& shown_image) {
  const int32_t position = shown.position;
  std::vector<uint8_t> edited(file.Record().begin(), file.Record().end());
  Load(file, shown_image);

  (void)file.Hold(
      kFirstHoldWaitSeconds);  // a file that cannot be held refuses the write with its cause
  store::Status read = file.Get(position);
  if (read.code() == platform::error::kRecordIsAlreadyHeld)
    read = WaitForHeldRecord(file, position);

  StationCheckResult result;
  // Another record in the shown one's slot: the shown record was deleted, whatever this one is.
  const bool replaced = read.ok() && file.CurrentIdentity() != shown;
  if (replaced || read.code() == platform::error::kRecordNotFound) {
    (void)file.Release();  // fails only on a file that is not open
    if (action == kActionChange) {
      Load(file, edited);
      result.outcome = StationCheck::kAddInstead;
    } else {
      Load(file, shown_image);
      result.outcome = StationCheck::kDeletedAlready;
    }
    return result;
  }
  if (!read.ok()) {
    // Still held by another station, or unreadable: nothing may be written, and the user's
    // edits must not be lost.
    (void)file.Release();  // fails only on a file that is not open
    Load(file, edited);
    result.outcome = StationCheck::kNotRead;
    result.error_code = read.code();
    result.status = read;
    return result;
  }
  if (!std::equal(shown_image.begin(), shown_image.end(), file.Record().begin())) {
    (void)file.Release();  // fails only on a file that is not open
    shown_image.assign(file.Record().begin(), file.Record().end());
    result.outcome = StationCheck::kChanged;
    return result;
  }
  Load(file, edited);
  result.outcome = StationCheck::kWrite;
  return result;
}

}  // namespace framework
