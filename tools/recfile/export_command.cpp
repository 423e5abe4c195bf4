// recfile export: the records as CSV, in a key's order or in record order.
#include <sstream>

#include "platform/files/named_output.h"
#include "tools/recfile/command_support.h"
#include "tools/recfile/csv.h"
#include "tools/recfile/field_text.h"
#include "tools/recfile/program_rules.h"

namespace recfile {
namespace {

// Writes every record to out; the exit status.
int WriteRecords(store::RecordFile& file, const Options& options, std::ostream& out,
                 std::ostream& err) {
  const std::string& path = file.path();
  // One state of the file throughout, so that the rows can be held against its record count:
  // other stations' changes wait until the records are read (into memory, never waiting for
  // whoever reads the output).
  store::RecordFile::ReadScope one_state(file);
  if (options.key) {
    auto key = KeyByName(file.decl(), *options.key);
    if (!key) {
      err << "recfile: " << path << " has no key " << *options.key << "\n";
      return 2;
    }
    (void)file.SetKeyStart(*key);  // the key is there; a file not open fails the reads below
  } else {
    (void)file.SetRecordOrder();  // fails only on a file that is not open, as the reads say
  }
  const KnownFile known = RecogniseFile(file.decl());
  const TextForm form{options.encoding, options.raw};
  const std::vector<size_t> fields = ExportedFields(file.decl());
  std::vector<std::string> row;
  for (size_t i : fields) row.push_back(file.decl().fields[i].name);
  out << CsvLine(row);
  store::Status status;
  int64_t exported = 0;
  std::vector<std::string> skipped;  // damaged slots, with where they are
  for (;;) {
    status = file.Next();
    if (!status.ok() && file.DamagedPosition() != 0) {
      skipped.push_back(status.detail());  // the walk has moved past it
      continue;
    }
    if (!status.ok()) break;
    row.clear();
    for (size_t i : fields) {
      row.push_back(FieldAsText(file.FieldAt(i), IsDateField(known, file.decl().fields[i]), form));
    }
    out << CsvLine(row);
    ++exported;
  }
  for (const std::string& slot : skipped) {
    err << "recfile: " << path << ": " << slot << "; it is not in the export\n";
  }
  if (status.code() != platform::error::kRecordNotAvailable) {
    err << "recfile: reading " << path << " stopped: " << Describe(status) << "\n";
    return 1;
  }
  // A record the walk never reached (a slot marked free by damage, a key entry lost) would be
  // missing from the export without a word.
  const store::Result<int64_t> counted = file.RecordCount();
  if (!counted.ok()) {
    err << "recfile: reading " << path << " stopped: " << Describe(counted.status) << "\n";
    return 1;
  }
  const int64_t reached = exported + static_cast<int64_t>(skipped.size());
  if (reached != counted.value) {
    err << "recfile: " << path << ": " << exported << " records exported, the file says "
        << counted.value << "; 'recfile verify " << path << "' says what is wrong\n";
    return 1;
  }
  if (!skipped.empty()) {
    err << "recfile: " << path << ": " << skipped.size() << " damaged slot"
        << (skipped.size() == 1 ? "" : "s") << " skipped; 'recfile salvage " << path
        << "' saves the intact records into a new file"
        << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int ExportCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  auto file = OpenDescribed(path, store::Access::kReadOnly, err);
  if (!file) return 2;
  if (!options.output) {
    std::ostringstream records;
    const int status = WriteRecords(*file, options, records, err);
    out << records.str();
    out.flush();
    if (!out) {
      err << "recfile: the export could not be written out\n";
      return 1;
    }
    return status;
  }
  // The whole export first: the output takes it only when every record was read, so a failed
  // export never leaves half a file under the name.
  const std::string& target = *options.output;
  std::ostringstream records;
  const int status = WriteRecords(*file, options, records, err);
  if (status != 0) return status;
  if (std::string failure = files::WriteNamedOutput(target, records.str(), &out);
      !failure.empty()) {
    err << "recfile: cannot write " << target << ": " << failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace recfile
