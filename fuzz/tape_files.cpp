/*
 * Builds ordinary tape files through the store's own calls, so that their data and key files
 * agree. The declaration is parsed from text on each call, and MakeTapeFile fills records by field
 * number in the order of that text. The contents depend only on the arguments, so the seeds and
 * the targets get matching tapes.
 */
#include "fuzz/tape_files.h"

#include "fuzz/fuzz_support.h"
#include "platform/store/record_file.h"

namespace fuzz {

store::FileDecl TapeDeclaration() {
  // The fields fill the record without gaps: 4 + 8 + 25 + 35 + 20 + 2 + 2 = 96 bytes. A changed
  // length moves each later offset and the record length.
  static constexpr const char* kText =
      "prefix TAP\n"
      "record-length 96\n"
      "field DATE LONG 0\n"
      "field TIME STRING 4 8\n"
      "field SPEAKER STRING 12 25\n"
      "field TITLE STRING 37 35\n"
      "field CATEGORY STRING 72 20\n"
      "field SETNO1 STRING 92 2\n"
      "field SETNO2 STRING 94 2\n"
      "key DATEK1 DATE+TIME duplicates ignore-case\n"
      "key CATEGORYK1 CATEGORY+DATE duplicates ignore-case\n";
  store::Result<store::FileDecl> decl = store::DeclFromText(kText);
  Require(decl.ok(), "the tape declaration does not parse");
  return decl.value;
}

void MakeTapeFile(const std::string& path, size_t tapes, bool with_free_slots) {
  static const char* const kCategories[] = {"Sunday Morning", "Youth", "Easter", "Revival",
                                            "Missions"};
  store::RecordFile file(path, TapeDeclaration());
  Require(file.Create().ok() && file.Open(store::Access::kShared).ok(),
          "cannot create a tape file");
  for (size_t i = 0; i < tapes; ++i) {
    file.ClearRecord();
    // Dates rise by 3 from 80000, so no two tapes share one: tape 10 gets 80030.
    file.FieldAt(0).SetLong(static_cast<int64_t>(80000 + i * 3));
    file.FieldAt(1).SetString(i % 2 ? "10:30am" : "7:00pm");
    file.FieldAt(2).SetString("Speaker " + std::to_string(i % 17));
    file.FieldAt(3).SetString("Title " + std::to_string(i));
    file.FieldAt(4).SetString(kCategories[i % 5]);
    if (i % 7 == 0) {
      file.FieldAt(5).SetString("1");
      file.FieldAt(6).SetString("3");
    }
    Require(file.Add().ok(), "cannot add a tape");
  }
  if (with_free_slots) {
    // Positions count from 1, so the last one is included: 30 tapes lose 5, 10 and so on up to 30,
    // which leaves 24.
    for (size_t position = 5; position <= tapes; position += 5) {
      Require(file.Get(static_cast<int32_t>(position)).ok() && file.Delete().ok(),
              "cannot delete a tape");
    }
  }
  Require(file.Close().ok(), "cannot close a tape file");
}

}  // namespace fuzz
