// CSV text of arbitrary bytes, read as `recfile import` reads it. Two properties: every row that
// is read, written back as CSV and read again, gives the same fields; and an import of the text
// into a tape file leaves a file whose key files agree with it (`recfile verify` passes).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/tape_files.h"
#include "platform/store/record_file.h"
#include "tools/recfile/commands.h"
#include "tools/recfile/csv.h"

namespace {

struct EmptyFile {
  std::string data_path;
  std::string csv_path;
  std::vector<std::string> paths;  // data file first, then its key files
  std::vector<std::string> bytes;
};

const EmptyFile& MakeEmptyFile() {
  static const EmptyFile made = [] {
    EmptyFile e;
    e.data_path = fuzz::ScratchFolder() + "/TAPES.DAT";
    e.csv_path = fuzz::ScratchFolder() + "/import.csv";
    fuzz::MakeTapeFile(e.data_path, 0, false);
    store::RecordFile file(e.data_path, fuzz::TapeDeclaration());
    e.paths.push_back(e.data_path);
    for (size_t key = 0; key < file.decl().keys.size(); ++key) {
      e.paths.push_back(file.KeyFilePath(key));
    }
    for (const std::string& path : e.paths) e.bytes.push_back(fuzz::ReadFile(path));
    return e;
  }();
  return made;
}

void CheckRoundTrip(const recfile::CsvRow& row) {
  std::vector<recfile::CsvRow> again = recfile::ParseCsv(recfile::CsvLine(row.fields));
  if (!again.empty() && again[0].fault) {
    fuzz::Fail("a written row does not read back: " + again[0].fault->what);
  }
  fuzz::Require(again.size() == 1, "a written row reads back as another number of rows");
  fuzz::Require(again[0].fields == row.fields, "a written row reads back with other fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const EmptyFile& empty = MakeEmptyFile();
  store::SetLockWait(0);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<recfile::CsvRow> rows = recfile::ParseCsv(text);
  size_t previous_line = 0;
  for (const recfile::CsvRow& row : rows) {
    fuzz::Require(row.line > previous_line, "row line numbers do not rise");
    previous_line = row.line;
    if (!row.fault) CheckRoundTrip(row);
  }

  for (size_t i = 0; i < empty.paths.size(); ++i) fuzz::WriteFile(empty.paths[i], empty.bytes[i]);
  fuzz::WriteFile(empty.csv_path, text);
  std::ostringstream out, err;
  // --force: the scratch folder has no category file to check the tapes against.
  int imported = recfile::Run({"import", "--force", empty.data_path, empty.csv_path}, out, err);
  fuzz::Require(imported >= 0 && imported <= 2, "import gave an unknown exit status");
  std::ostringstream verify_out, verify_err;
  if (recfile::Run({"verify", empty.data_path}, verify_out, verify_err) != 0) {
    fuzz::Fail("verify fails after an import: " + verify_err.str());
  }
  return 0;
}
