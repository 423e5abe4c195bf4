// The report definition form (DefinitionForm): adds, changes or deletes one RWSETUP record, keeping
// the fields of a definition consistent with each other.
#pragma once

#include <cstdint>

#include "framework/form_action.h"
#include "platform/screen/form.h"

namespace deckrun {

// Field numbers of the form, in visiting order.
namespace definition_field {
inline constexpr int kOpening = 1;
inline constexpr int kReportName = 2;
inline constexpr int kDefinitionFile = 3;
inline constexpr int kPortName = 4;
inline constexpr int kOutputPortType = 5;
inline constexpr int kSerialPort = 6;
inline constexpr int kBaudRate = 7;
inline constexpr int kDataBits = 8;
inline constexpr int kParity = 9;
inline constexpr int kStopBits = 10;
inline constexpr int kDateRange = 11;
inline constexpr int kDateType = 12;
inline constexpr int kMessage = 13;   // the message line, shown only
inline constexpr int kCommands = 14;  // Ok / Cancel / Help; Enter here confirms a delete
inline constexpr int kCompletion = 15;
}  // namespace definition_field

// The window: 70 by 18 with its shadow (71 by 19), every text, field and option at its place.
screen::FormLayout DefinitionFormLayout();

// Called by the report table with kActionAdd, kActionChange or kActionDelete and the record in
// the RWSETUP buffer; hands back kActionNone (with the record's position) when it wrote the
// record, else the action it got.
// After the report name the definition file is passed over when it is filled; "PAR" blanks and
// skips the five serial fields; date range "N" blanks the date type and completes the form. The
// record written keeps these blanks whatever way the cursor or the mouse went; a click on a field
// the rules pass over is refused with the chirp, and a click on any other field lands there.
[[nodiscard]] framework::FormResult DefinitionForm(int16_t action);

}  // namespace deckrun
