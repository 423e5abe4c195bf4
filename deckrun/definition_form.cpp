#include "deckrun/definition_form.h"

#include <string>
#include <vector>

#include "deckrun/help_key.h"
#include "deckrun/line_file.h"
#include "deckrun/record_binding.h"
#include "deckrun/records.h"
#include "deckrun/window_style.h"
#include "framework/globals.h"
#include "framework/open_screen.h"
#include "framework/record_binding.h"
#include "framework/update_form.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"

namespace deckrun {
namespace {

using screen::Rect;
namespace f = definition_field;

constexpr int kHeight = 18, kWidth = 70;
constexpr uint8_t kChosenColour = style::colour::Attr(style::colour::White, style::colour::Blue);
constexpr uint8_t kSingleHorizontal = 0xC4;

// One choice field: its options at their columns of one row, bound to a field of the record.
screen::Field Choice(int row, std::vector<std::pair<const char*, int>> options,
                     const store::Field& stored) {
  std::vector<screen::ChoiceOption> choice;
  for (const auto& [text, column] : options) choice.push_back({text, row, column});
  return screen::ChoiceField(std::move(choice), framework::BindStringField(stored),
                             style::kButtonColour, kChosenColour);
}

// The field a record-buffer field is shown in, for the choice fields 4..12.
struct ChoiceBinding {
  int field;
  store::StringFieldRef* stored;
};

std::vector<ChoiceBinding> ChoiceFields() {
  return {{f::kPortName, &RWSETUP.PARPORT},    {f::kOutputPortType, &RWSETUP.OUTPUTPORT},
          {f::kSerialPort, &RWSETUP.SERPORT},  {f::kBaudRate, &RWSETUP.BAUDRATE},
          {f::kDataBits, &RWSETUP.DATABITS},   {f::kParity, &RWSETUP.PARITY},
          {f::kStopBits, &RWSETUP.STOPBITS},   {f::kDateRange, &RWSETUP.ASKS_DATE_RANGE},
          {f::kDateType, &RWSETUP.DATE_FORMAT}};
}

bool IsBackward(int key) { return key == key::Up; }

std::string Stored(const store::Field& field) {
  return std::string(WithoutTrailingBlanks(field.GetString()));
}

bool IsParallel() { return Stored(RWSETUP.OUTPUTPORT) == "PAR"; }
bool HasNoDateRange() { return Stored(RWSETUP.ASKS_DATE_RANGE) == "N"; }

void BlankSerialFields() {
  for (store::StringFieldRef* serial : {&RWSETUP.SERPORT, &RWSETUP.BAUDRATE, &RWSETUP.DATABITS,
                                        &RWSETUP.PARITY, &RWSETUP.STOPBITS}) {
    serial->Clear();
  }
  for (int n = f::kSerialPort; n <= f::kStopBits; ++n) screen::ShowFieldOnScreen(n);
}

void BlankDateType() {
  RWSETUP.DATE_FORMAT.Clear();
  screen::ShowFieldOnScreen(f::kDateType);
}

// The rules that keep a definition consistent, after a data field was accepted.
void FieldAccepted(framework::UpdateForm& form, int field, int key) {
  if (ShowHelpOnF1(key, field)) return;
  for (const ChoiceBinding& choice : ChoiceFields()) AssignChoice(choice.field, *choice.stored);
  if (IsBackward(key)) return;
  switch (field) {
    case f::kReportName:
      screen::SelectField(Stored(RWSETUP.REPDEF).empty() ? f::kDefinitionFile : f::kPortName);
      break;
    case f::kOutputPortType:
      if (IsParallel()) {
        BlankSerialFields();
        screen::SelectField(f::kDateRange);
      }
      break;
    case f::kDateRange:
      if (HasNoDateRange()) {
        BlankDateType();
        screen::SelectField(form.completion_field());
      }
      break;
    default:
      break;
  }
}

// A field the rules pass over as the definition stands: the serial fields of a "PAR" definition,
// the date type of one without a date range. A click there would choose a value the record
// cannot keep (and, for the date type, run on to the completion of the form).
bool MayClick(int field) {
  if (field >= f::kSerialPort && field <= f::kStopBits) return !IsParallel();
  if (field == f::kDateType) return !HasNoDateRange();
  return true;
}

// The record that is written keeps the rules whatever way the user went through the form (back
// up into a serial field after "PAR", say).
bool ApplyRulesToRecord(framework::UpdateForm&) {
  if (IsParallel()) BlankSerialFields();
  if (HasNoDateRange()) BlankDateType();
  return true;
}

}  // namespace

screen::FormLayout DefinitionFormLayout() {
  screen::FormLayout layout = style::ShadowedWindow(kHeight, kWidth, style::kFormColour);
  layout.decorations = {
      screen::FrameBox{Rect{1, 1, kHeight, kWidth}, screen::BoxStyle::Single, style::kFormColour},
      screen::RepeatedChar{1, 2, kSingleHorizontal, kWidth - 2, false, style::kTitleRowColour},
      style::Title(" Report Definition Entry Form "),
      screen::FixedText{4, 17, "Report Name:", 0},
      screen::FixedText{5, 6, "Report Definition File:", 0},
      screen::FixedText{5, 43, "(filename.ext)", 0},
      screen::FixedText{7, 11, "Default Port Name:", 0},
      screen::FixedText{8, 12, "Output Port Type:", 0},
      screen::FixedText{9, 7, "Aux. Serial Port Name:", 0},
      screen::FixedText{10, 7, "Serial Port Baud Rate:", 0},
      screen::FixedText{11, 19, "Data Bits:", 0},
      screen::FixedText{12, 22, "Parity:", 0},
      screen::FixedText{12, 47, "Stop Bits:", 0},
      screen::FixedText{13, 11, "Date Range Enable:", 0},
      screen::FixedText{14, 19, "Date Type:", 0},
      style::Button(16, 18, "   Ok   "),
      style::Button(16, 32, " Cancel "),
      style::Button(16, 46, "  Help  "),
  };
  const uint8_t text = style::kFormValueColour, editing = style::kEditingColour;
  layout.fields = {
      screen::HiddenField(),
      screen::EntryField(4, 29, "@S40", framework::BindStringField(RWSETUP.REPDESC), text, editing),
      screen::EntryField(5, 29, "@S12", framework::BindStringField(RWSETUP.REPDEF), text, editing),
      Choice(7, {{"LPT1", 33}, {"LPT2", 41}, {"LPT3", 49}}, RWSETUP.PARPORT),
      Choice(8, {{"PAR", 33}, {"SER", 41}}, RWSETUP.OUTPUTPORT),
      Choice(9, {{"COM1", 33}, {"COM2", 41}}, RWSETUP.SERPORT),
      Choice(10, {{"1200", 33}, {"2400", 41}, {"4800", 49}, {"9600", 57}}, RWSETUP.BAUDRATE),
      Choice(11, {{"8", 33}, {"7", 38}, {"6", 43}, {"5", 48}}, RWSETUP.DATABITS),
      Choice(12, {{"N", 33}, {"E", 38}, {"O", 43}}, RWSETUP.PARITY),
      Choice(12, {{"1", 61}, {"2", 66}}, RWSETUP.STOPBITS),
      Choice(13, {{"N", 33}, {"Y", 38}}, RWSETUP.ASKS_DATE_RANGE),
      Choice(14, {{"D1", 33}, {"D2", 40}, {"D5", 47}, {"D6", 54}}, RWSETUP.DATE_FORMAT),
      style::MessageLineField(2, 21, style::kFormMessageColour),
      screen::PauseField(16, 18),
      screen::HiddenField(),
  };
  layout.hot_spots = {{4, 29, 1, 40, f::kReportName}, {5, 29, 1, 12, f::kDefinitionFile}};
  return layout;
}

framework::FormResult DefinitionForm(int16_t action) {
  framework::UpdateFormSetup setup;
  setup.window = DefinitionFormLayout();
  setup.shadow_options = framework::kShadowRight | framework::kShadowBottom;
  setup.record_name = "Report";
  setup.procedure_name = "RWSETUPF1";
  setup.file = &RWSETUP;
  setup.key_field = RWSETUP.FieldIndex("REPDESC");
  setup.first_data_field = f::kReportName;
  setup.delete_confirm_field = f::kCommands;
  setup.field_completed = FieldAccepted;
  setup.may_click = MayClick;
  setup.before_write = ApplyRulesToRecord;
  AlertHelpKey();
  // A new definition never carries the reserved field, not even one added as a copy.
  if (action == framework::kActionAdd) RWSETUP.GIVERNAME.Clear();
  framework::UpdateForm form(std::move(setup));
  return form.Run(action);
}

}  // namespace deckrun
