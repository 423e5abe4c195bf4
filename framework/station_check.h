// The changed-by-another-station check of an update form: before a change or a delete is
// written, the record is held and read again by its position and compared, byte for byte, with
// the image the form showed when it opened. A record that another station added in the slot of
// the one shown (after deleting it) is not the record shown: its slot's generation says so, and
// it counts as deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/wait_for_others.h"
#include "platform/store/record_file.h"

namespace framework {

// How long the first hold waits, and how long a second try waits for a record another station
// holds.
inline constexpr double kFirstHoldWaitSeconds = 0.1;
inline constexpr double kHeldRecordWaitSeconds = 120.0;

// The second wait in force (kHeldRecordWaitSeconds unless changed; tests shorten it).
void SetHeldRecordWait(double seconds);
double HeldRecordWait();

// The long wait for a record another station holds, as the forms wait: read_held (which arms a
// hold and reads) is tried again and again until it is not refused as held, the time in force
// runs out or the user presses Esc. While it waits, the message line says "Waiting for another
// station" (before_showing, when given, runs first: a change batch lets its lock go there); the
// line is as it was afterwards. read is the last try's outcome.
WaitEnd WaitForHeldRead(const std::function<store::Status()>& read_held, store::Status& read,
                        const std::function<void()>& before_showing = {});

enum class StationCheck {
  kWrite,           // unchanged: the user's record is in the buffer and held; write it now
  kAddInstead,      // another station deleted the record (or replaced it): a change is added
  kDeletedAlready,  // another station deleted the record (or replaced it): nothing to delete
  kChanged,         // another station changed it: the buffer and shown image hold its version
  kNotRead,         // the record could not be read (held too long, or an error): user's edits kept
};

struct StationCheckResult {
  StationCheck outcome = StationCheck::kWrite;
  int error_code = 0;    // the store's code when the outcome is kNotRead
  store::Status status;  // the failed read itself (its file and the system's error), kNotRead
};

// shown: the record the form showed. action: 2 change or 3 delete. shown_image: the record as
// the form showed it (image 1); on
// kChanged it becomes the record as now read. On return the record buffer holds: the user's
// record (kWrite, kAddInstead, kNotRead), the other station's record (kChanged), or the shown
// image (kDeletedAlready). Only kWrite leaves a hold in force. While another station holds the
// record, the message line says the form waits for it.
StationCheckResult CheckChangedByAnotherStation(store::RecordFile& file,
                                                store::RecordIdentity shown, int action,
                                                std::vector<uint8_t>& shown_image);

}  // namespace framework
