#include "framework/station_check.h"

#include <algorithm>

#include "framework/globals.h"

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

void SetHeldRecordWait(double seconds) { HeldWait() = seconds; }
double HeldRecordWait() { return HeldWait(); }

StationCheckResult CheckChangedByAnotherStation(store::RecordFile& file, int32_t position,
                                                int action, std::vector<uint8_t>& shown_image) {
  std::vector<uint8_t> edited(file.Record().begin(), file.Record().end());
  Load(file, shown_image);

  file.Hold(kFirstHoldWaitSeconds);
  store::Status read = file.Get(position);
  if (read.code() == platform::error::kRecordIsAlreadyHeld) {
    file.Hold(HeldWait());
    read = file.Get(position);
  }

  StationCheckResult result;
  if (read.code() == platform::error::kRecordNotFound) {
    file.Release();
    if (action == kActionChange) {
      Load(file, edited);
      result.outcome = StationCheck::kAddInstead;
    } else {
      result.outcome = StationCheck::kDeletedAlready;
    }
    return result;
  }
  if (!read.ok()) {
    // Still held by another station, or unreadable: nothing may be written, and the user's
    // edits must not be lost.
    file.Release();
    Load(file, edited);
    result.outcome = StationCheck::kNotRead;
    result.error_code = read.code();
    result.status = read;
    return result;
  }
  if (!std::equal(shown_image.begin(), shown_image.end(), file.Record().begin())) {
    file.Release();
    shown_image.assign(file.Record().begin(), file.Record().end());
    result.outcome = StationCheck::kChanged;
    return result;
  }
  Load(file, edited);
  result.outcome = StationCheck::kWrite;
  return result;
}

}  // namespace framework
