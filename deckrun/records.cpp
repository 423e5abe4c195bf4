/*
 * Lays out the 117-byte report definition record with its key, and creates the one RWSETUP object
 * the program shares, on the default path.
 */
#include "deckrun/records.h"

#include <utility>

namespace deckrun {

store::FileDecl RwSetupDecl() {
  store::FileDecl decl;
  decl.prefix = "RWS";
  decl.record_length = 117;
  // The order is fixed: RwSetupFile binds its members by index, so 10 must stay DRANGEYORN.
  // Offsets run without gaps, 52 + 35 = 87 for PARPORT, and the last field ends at 114 + 3 = 117,
  // the record length.
  decl.fields = {
      store::StringField("REPDEF", 0, 12),      store::StringField("REPDESC", 12, 40),
      store::StringField("GIVERNAME", 52, 35),  store::StringField("PARPORT", 87, 4),
      store::StringField("OUTPUTPORT", 91, 3),  store::StringField("SERPORT", 94, 4),
      store::StringField("BAUDRATE", 98, 4),    store::StringField("DATABITS", 102, 1),
      store::StringField("PARITY", 103, 1),     store::StringField("STOPBITS", 104, 1),
      store::StringField("DRANGEYORN", 105, 1), store::LongField("START_DATE", 106),
      store::LongField("END_DATE", 110),        store::StringField("DATETYPE", 114, 3),
  };
  decl.keys = {store::KeyDecl{"BY_DESC", {"REPDESC"}, true, true}};
  return decl;
}

RwSetupFile::RwSetupFile(std::string path) : store::RecordFile(std::move(path), RwSetupDecl()) {}

RwSetupFile RWSETUP;

}  // namespace deckrun
