// Sermora's three record files: the tapes, the categories and the church name. Each object is the
// program's view of one file, with its record buffer, named fields and key numbers. Each object
// has its file's name (TAPES) and no other: the short prefix ("TAP") is only what the declaration
// stores in the files.
#pragma once

#include <cstddef>

#include "platform/store/declaration.h"
#include "platform/store/field.h"
#include "platform/store/record_file.h"

namespace sermora {

// One recorded tape, 96 bytes, ordered by date and time text or by category and date.
store::FileDecl TapesDecl();
// One category name, 20 bytes.
store::FileDecl CategoryDecl();
// The church's name, 35 bytes, a single record at position 1, no key.
store::FileDecl NameDecl();

class TapesFile : public store::RecordFile {
 public:
  // path: the data file, relative to the working folder when not absolute.
  explicit TapesFile(std::string path = "TAPES.DAT");

  store::LongFieldRef DATE{*this, 0};    // day number of the service
  store::StringFieldRef TIME{*this, 1};  // free text, "##:##xx"
  store::StringFieldRef SPEAKER{*this, 2};
  store::StringFieldRef TITLE{*this, 3};
  store::StringFieldRef CATEGORY{*this, 4};  // the name of a CATEGORY record
  store::StringFieldRef SETNO1{*this, 5};    // this tape's number within its set
  store::StringFieldRef SETNO2{*this, 6};    // tapes in the set

  static constexpr std::size_t DATEK1 = 0;      // date, then time text
  static constexpr std::size_t CATEGORYK1 = 1;  // category, then date
};

class CategoryFile : public store::RecordFile {
 public:
  explicit CategoryFile(std::string path = "CATEGORY.DAT");

  store::StringFieldRef CATEGORY{*this, 0};

  static constexpr std::size_t CATEGORYK1 = 0;
};

class NameFile : public store::RecordFile {
 public:
  explicit NameFile(std::string path = "NAME.DAT");

  store::StringFieldRef NAME{*this, 0};
};

// The one record of NAME.DAT that holds the church name.
inline constexpr int32_t kChurchNameRecord = 1;

// The program's files, opened by OpenProgramFiles and shared by every procedure.
extern TapesFile TAPES;
extern CategoryFile CATEGORY;
extern NameFile NAME;

}  // namespace sermora
