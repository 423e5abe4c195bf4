// Deckrun's one record file: the report definitions. The object is the program's view of the
// file, with its record buffer, named fields and key number. The object has its file's name
// (RWSETUP) and no other: the short prefix ("RWS") is only what the declaration stores.
#pragma once

#include <cstddef>
#include <string>

#include "platform/store/declaration.h"
#include "platform/store/field.h"
#include "platform/store/record_file.h"

namespace deckrun {

// One report definition, 117 bytes, ordered by report name (letter case ignored).
store::FileDecl RwSetupDecl();

class RwSetupFile : public store::RecordFile {
 public:
  // path: the data file, relative to the working folder when not absolute.
  explicit RwSetupFile(std::string path = "RWSETUP.DAT");

  store::StringFieldRef REPDEF{*this, 0};      // definition file the runtime executes
  store::StringFieldRef REPDESC{*this, 1};     // report name shown in the table
  store::StringFieldRef GIVERNAME{*this, 2};   // reserved: Deckrun never reads or sets it
  store::StringFieldRef PARPORT{*this, 3};     // "LPT1", "LPT2", "LPT3"
  store::StringFieldRef OUTPUTPORT{*this, 4};  // "PAR" or "SER"
  store::StringFieldRef SERPORT{*this, 5};     // "COM1", "COM2"; blank with "PAR"
  store::StringFieldRef BAUDRATE{*this, 6};    // "1200", "2400", "4800", "9600"
  store::StringFieldRef DATABITS{*this, 7};    // "8", "7", "6", "5"
  store::StringFieldRef PARITY{*this, 8};      // "N", "E", "O"
  store::StringFieldRef STOPBITS{*this, 9};    // "1", "2"
  // The two date-range fields are stored as DRANGEYORN and DATETYPE (the files keep those names).
  store::StringFieldRef ASKS_DATE_RANGE{*this, 10};  // "Y": a run asks for a date range
  store::LongFieldRef START_DATE{*this, 11};         // day number of the last range entered; 0 none
  store::LongFieldRef END_DATE{*this, 12};
  // The format the range is written in: "D1", "D2", "D5", "D6"; blank when no range is asked.
  store::StringFieldRef DATE_FORMAT{*this, 13};

  static constexpr std::size_t BY_DESC = 0;
};

// The program's file, opened by OpenProgramFiles and shared by every procedure.
extern RwSetupFile RWSETUP;

}  // namespace deckrun
