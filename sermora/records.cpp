/*
 * Declares the byte layout of the three record files and defines the global object for each. Each
 * constructor hands its path and declaration to store::RecordFile, and the classes then reach
 * fields and keys by their place in these lists.
 */
#include "sermora/records.h"

#include <utility>

namespace sermora {

store::FileDecl TapesDecl() {
  store::FileDecl decl;
  decl.prefix = "TAP";
  decl.record_length = 96;
  // Each field starts where the one before ends: TITLE at 37 plus 35 gives CATEGORY at 72, and
  // SETNO2 at 94 plus 2 fills the 96 bytes.
  decl.fields = {
      store::LongField("DATE", 0),
      store::StringField("TIME", 4, 8),
      store::StringField("SPEAKER", 12, 25),
      store::StringField("TITLE", 37, 35),
      store::StringField("CATEGORY", 72, 20),
      store::StringField("SETNO1", 92, 2),
      store::StringField("SETNO2", 94, 2),
  };
  // The order must match DATEK1 = 0 and CATEGORYK1 = 1.
  decl.keys = {
      store::KeyDecl{"DATEK1", {"DATE", "TIME"}, true, true},
      store::KeyDecl{"CATEGORYK1", {"CATEGORY", "DATE"}, true, true},
  };
  return decl;
}

store::FileDecl CategoryDecl() {
  store::FileDecl decl;
  decl.prefix = "CAT";
  decl.record_length = 20;
  decl.fields = {store::StringField("CATEGORY", 0, 20)};
  decl.keys = {store::KeyDecl{"CATEGORYK1", {"CATEGORY"}, true, true}};
  return decl;
}

store::FileDecl NameDecl() {
  store::FileDecl decl;
  decl.prefix = "NAM";
  decl.record_length = 35;
  decl.fields = {store::StringField("NAME", 0, 35)};
  return decl;
}

TapesFile::TapesFile(std::string path) : store::RecordFile(std::move(path), TapesDecl()) {}
CategoryFile::CategoryFile(std::string path) : store::RecordFile(std::move(path), CategoryDecl()) {}
NameFile::NameFile(std::string path) : store::RecordFile(std::move(path), NameDecl()) {}

TapesFile TAPES;
CategoryFile CATEGORY;
NameFile NAME;

}  // namespace sermora
