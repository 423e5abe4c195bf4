#include "tools/recfile/commands.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "platform/store/record_file.h"
#include "tools/recfile/csv.h"
#include "tools/recfile/salvage_command.h"

namespace recfile {
namespace {

using store::FieldDecl;
using store::FieldType;
using store::FileDecl;
using store::RecordFile;
using store::Status;

constexpr const char* kUsage =
    "usage: recfile COMMAND FILE [options]\n"
    "  info FILE                     declaration, record count and state of each key file\n"
    "  decl FILE                     the declaration as text\n"
    "  create FILE --decl DECLFILE   a new empty file from a declaration text\n"
    "  verify FILE                   check each key file's pages and its match with the data\n"
    "  rebuild FILE                  rebuild the key files (needs the file to itself)\n"
    "  export FILE [--key NAME]      CSV in that key's order, or in record order\n"
    "  import FILE CSVFILE           add the rows of a CSV file (header of field names)\n"
    "  salvage FILE [OUT] [--decl DECLFILE]\n"
    "                                every intact record into a new file (TAPES-SALVAGED.DAT)\n"
    "  --help                        this text\n";

std::string Describe(const Status& status) {
  std::string text = std::string(status.text());
  if (!status.detail().empty()) text += " (" + status.detail() + ")";
  return text;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What to do about a data file that is damaged, for the end of an error line.
std::string SalvageHint(const Status& status, const std::string& path) {
  if (status.code() != platform::error::kInvalidDataFile) return "";
  return "; 'recfile salvage " + path + "' saves the intact records into a new file";
}

// Opens a data file with the declaration it carries.
std::unique_ptr<RecordFile> OpenDescribed(const std::string& path, store::Access access,
                                          std::ostream& err, bool allow_rebuild_state = false) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) {
    err << "recfile: cannot read " << path << ": " << Describe(report.status)
        << SalvageHint(report.status, path) << "\n";
    return nullptr;
  }
  auto file = std::make_unique<RecordFile>(path, report.value.decl);
  Status status = file->Open(access);
  if (status.code() == platform::error::kKeyFileMustBeRebuilt && allow_rebuild_state &&
      file->IsOpen()) {
    return file;
  }
  if (!status.ok()) {
    err << "recfile: cannot open " << path << ": " << Describe(status);
    if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
      err << "; run 'recfile rebuild " << path << "'";
    } else if (status.code() == platform::error::kSharingViolation) {
      err << "; another station has the file open";
    }
    err << "\n";
    return nullptr;
  }
  return file;
}

bool GroupHoldsOtherFields(const FileDecl& decl, const FieldDecl& group) {
  for (const FieldDecl& field : decl.fields) {
    if (&field != &group && field.offset >= group.offset &&
        field.offset + field.width <= group.offset + group.width) {
      return true;
    }
  }
  return false;
}

// Fields that export and import carry: all but groups made of other fields.
std::vector<size_t> ExportedFields(const FileDecl& decl) {
  std::vector<size_t> out;
  for (size_t i = 0; i < decl.fields.size(); ++i) {
    if (decl.fields[i].type != FieldType::kGroup || !GroupHoldsOtherFields(decl, decl.fields[i])) {
      out.push_back(i);
    }
  }
  return out;
}

std::string Trimmed(std::string text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Why the text does not fit the field, or "" when it does.
std::string Unfit(const FieldDecl& field, const std::string& text) {
  if (field.type == FieldType::kString || field.type == FieldType::kGroup) {
    return text.size() > field.width
               ? "text longer than " + std::to_string(field.width) + " characters"
               : "";
  }
  if (text.empty()) return "";
  if (field.type == FieldType::kReal || field.type == FieldType::kDecimal) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
      return "not a number";
    }
    if (field.type == FieldType::kDecimal) {
      size_t point = text.find('.');
      size_t places = point == std::string::npos ? 0 : text.size() - point - 1;
      if (places > field.places) return "more than " + std::to_string(field.places) + " decimals";
      double limit = std::pow(10.0, field.digits - field.places);
      if (std::fabs(value) >= limit)
        return "too large for " + std::to_string(field.digits) + " digits";
    }
    return "";
  }
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return "not a whole number";
  int64_t low = 0, high = 255;
  if (field.type == FieldType::kShort) low = -32768, high = 32767;
  if (field.type == FieldType::kLong) {
    low = std::numeric_limits<int32_t>::min();
    high = std::numeric_limits<int32_t>::max();
  }
  if (value < low || value > high) return "out of range";
  return "";
}

int Info(const std::string& path, std::ostream& out, std::ostream& err) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) {
    err << "recfile: cannot read " << path << ": " << Describe(report.status)
        << SalvageHint(report.status, path) << "\n";
    return 2;
  }
  out << store::DeclToText(report.value.decl);
  out << "records " << report.value.records << "\n";
  if (report.value.unfinished_change) out << "state: a change was left unfinished\n";
  RecordFile naming(path, report.value.decl);
  for (size_t k = 0; k < report.value.keys.size(); ++k) {
    const Status& key = report.value.keys[k];
    out << "key file " << naming.KeyFilePath(k) << ": "
        << (key.ok() ? "ok" : "must be rebuilt (" + key.detail() + ")") << "\n";
  }
  return 0;
}

int Verify(const std::string& path, std::ostream& out, std::ostream& err) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) {
    err << "recfile: cannot read " << path << ": " << Describe(report.status)
        << SalvageHint(report.status, path) << "\n";
    return 2;
  }
  bool good = !report.value.unfinished_change;
  if (!good) err << "recfile: " << path << ": a change was left unfinished\n";
  RecordFile file(path, report.value.decl);
  for (size_t k = 0; k < report.value.keys.size(); ++k) {
    if (!report.value.keys[k].ok()) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << report.value.keys[k].detail() << "\n";
      good = false;
    }
  }
  if (!good) return 1;
  store::SetLockWait(5);
  Status status = file.Open(store::Access::kReadOnly);
  if (!status.ok()) {
    err << "recfile: cannot open " << path << ": " << Describe(status) << "\n";
    return 1;
  }
  const int64_t records = file.RecordCount().value;
  int64_t in_order = 0;
  file.SetRecordOrder();
  for (;;) {
    status = file.Next();
    if (status.ok()) {
      ++in_order;
    } else if (file.DamagedPosition() != 0) {
      err << "recfile: " << path << ": " << status.detail() << SalvageHint(status, path) << "\n";
      good = false;
    } else {
      break;
    }
  }
  if (in_order != records) {
    err << "recfile: " << path << ": " << in_order << " records in the file, header says "
        << records << "\n";
    good = false;
  }
  for (size_t k = 0; k < file.decl().keys.size(); ++k) {
    if (Status pages = file.CheckKeyFile(k); !pages.ok()) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << Describe(pages) << "\n";
      good = false;
      continue;
    }
    int64_t entries = 0;
    file.SetKeyStart(k);
    while ((status = file.Next()).ok()) ++entries;
    if (status.code() != platform::error::kRecordNotAvailable) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << Describe(status) << "\n";
      good = false;
    } else if (entries != records) {
      err << "recfile: " << file.KeyFilePath(k) << ": " << entries << " entries for " << records
          << " records\n";
      good = false;
    }
  }
  if (!good) return 1;
  out << path << ": " << records << " records; " << file.decl().keys.size()
      << " key files agree with the data file\n";
  return 0;
}

int Rebuild(const std::string& path, std::ostream& out, std::ostream& err) {
  auto file = OpenDescribed(path, store::Access::kExclusive, err, /*allow_rebuild_state=*/true);
  if (!file) return 2;
  Status status = file->Build();
  if (!status.ok()) {
    err << "recfile: rebuild of " << path << " failed: " << Describe(status)
        << SalvageHint(status, path) << "\n";
    return 1;
  }
  out << path << ": key files rebuilt for " << file->RecordCount().value << " records\n";
  return 0;
}

int Create(const std::string& path, const std::string& decl_path, std::ostream& out,
           std::ostream& err) {
  std::optional<std::string> text = ReadWholeFile(decl_path);
  if (!text) {
    err << "recfile: cannot read the declaration " << decl_path << "\n";
    return 2;
  }
  store::Result<FileDecl> decl = store::DeclFromText(*text);
  if (!decl.ok()) {
    err << "recfile: " << decl_path << ": " << Describe(decl.status) << "\n";
    return 2;
  }
  if (std::ifstream(path).good()) {
    err << "recfile: " << path << " already exists; it is left as it is\n";
    return 2;
  }
  RecordFile file(path, decl.value);
  Status status = file.Create();
  if (!status.ok()) {
    err << "recfile: cannot create " << path << ": " << Describe(status) << "\n";
    return 2;
  }
  // Another station may have made the file at the same moment; it is left as it is.
  store::Result<store::FileReport> made = store::InspectFile(path);
  if (made.ok() && !(made.value.decl == decl.value)) {
    err << "recfile: " << path << " was just created by someone else with another declaration;"
        << " it is left as it is\n";
    return 2;
  }
  out << path << ": created with " << decl.value.fields.size() << " fields and "
      << decl.value.keys.size() << " keys\n";
  return 0;
}

int Export(const std::string& path, const std::optional<std::string>& key_name, std::ostream& out,
           std::ostream& err) {
  auto file = OpenDescribed(path, store::Access::kReadOnly, err);
  if (!file) return 2;
  const std::vector<size_t> fields = ExportedFields(file->decl());
  std::vector<std::string> header;
  for (size_t i : fields) header.push_back(file->decl().fields[i].name);
  out << CsvLine(header);
  if (key_name) {
    auto key = file->KeyIndex(*key_name);
    if (!key) {
      err << "recfile: " << path << " has no key " << *key_name << "\n";
      return 2;
    }
    file->SetKeyStart(*key);
  } else {
    file->SetRecordOrder();
  }
  Status status;
  std::vector<std::string> skipped;  // damaged slots, with where they are
  for (;;) {
    status = file->Next();
    if (!status.ok() && file->DamagedPosition() != 0) {
      skipped.push_back(status.detail());  // the walk has moved past it
      continue;
    }
    if (!status.ok()) break;
    std::vector<std::string> row;
    for (size_t i : fields) {
      std::string value = file->FieldAt(i).GetString();
      FieldType type = file->decl().fields[i].type;
      row.push_back(type == FieldType::kString || type == FieldType::kGroup ? Trimmed(value)
                                                                            : value);
    }
    out << CsvLine(row);
  }
  for (const std::string& slot : skipped) {
    err << "recfile: " << path << ": " << slot << "; it is not in the export\n";
  }
  if (status.code() != platform::error::kRecordNotAvailable) {
    err << "recfile: reading " << path << " stopped: " << Describe(status) << "\n";
    return 1;
  }
  if (!skipped.empty()) {
    err << "recfile: " << path << ": " << skipped.size() << " damaged slot"
        << (skipped.size() == 1 ? "" : "s") << " skipped; 'recfile salvage " << path
        << "' saves the intact records into a new file\n";
    return 1;
  }
  return 0;
}

int Import(const std::string& path, const std::string& csv_path, std::ostream& out,
           std::ostream& err) {
  std::optional<std::string> text = ReadWholeFile(csv_path);
  if (!text) {
    err << "recfile: cannot read " << csv_path << "\n";
    return 2;
  }
  std::string parse_error;
  std::vector<CsvRow> rows = ParseCsv(*text, parse_error);
  if (rows.empty()) {
    err << "recfile: " << csv_path << " has no header line\n";
    return 2;
  }
  auto file = OpenDescribed(path, store::Access::kShared, err);
  if (!file) return 2;
  std::vector<size_t> columns;
  for (const std::string& name : rows[0].fields) {
    auto index = file->FieldIndex(name);
    if (!index) {
      err << "recfile: " << csv_path << " line 1: " << path << " has no field '" << name
          << "'; nothing imported\n";
      return 2;
    }
    columns.push_back(*index);
  }
  int added = 0, refused = 0;
  // The rows go in as runs of adds that share the file's locks and marks.
  store::RecordFile::ChangeBatch batch(*file);
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
    std::string problem;
    if (row.fields.size() != columns.size()) {
      problem = std::to_string(row.fields.size()) + " values for " +
                std::to_string(columns.size()) + " columns";
    }
    for (size_t c = 0; c < columns.size() && problem.empty(); ++c) {
      std::string why = Unfit(file->decl().fields[columns[c]], row.fields[c]);
      if (!why.empty()) problem = file->decl().fields[columns[c]].name + ": " + why;
    }
    if (problem.empty()) {
      file->ClearRecord();
      for (size_t c = 0; c < columns.size(); ++c)
        file->FieldAt(columns[c]).SetString(row.fields[c]);
      Status status = file->Add();
      if (!status.ok()) problem = Describe(status);
    }
    if (!problem.empty()) {
      err << "recfile: " << csv_path << " line " << row.line << ": " << problem
          << "; the row was not added\n";
      ++refused;
    } else {
      ++added;
    }
  }
  if (!parse_error.empty()) {
    err << "recfile: " << csv_path << " " << parse_error << "; the rest was not read\n";
    ++refused;
  }
  if (Status ended = batch.End(); !ended.ok()) {
    err << "recfile: " << path << ": " << Describe(ended) << "; rebuild the keys before use\n";
    ++refused;
  }
  out << path << ": " << added << " rows added, " << refused << " refused\n";
  return refused == 0 ? 0 : 1;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "recfile: no command given\n" << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return 0;
  }
  auto usage_error = [&](const std::string& why) {
    err << "recfile: " << why << "\n" << kUsage;
    return 2;
  };
  if (args.size() < 2) return usage_error("'" + command + "' needs a FILE");
  const std::string& path = args[1];
  if (command == "info" && args.size() == 2) return Info(path, out, err);
  if (command == "decl" && args.size() == 2) {
    store::Result<store::FileReport> report = store::InspectFile(path);
    if (!report.ok()) {
      err << "recfile: cannot read " << path << ": " << Describe(report.status) << "\n";
      return 2;
    }
    out << store::DeclToText(report.value.decl);
    return 0;
  }
  if (command == "verify" && args.size() == 2) return Verify(path, out, err);
  if (command == "rebuild" && args.size() == 2) return Rebuild(path, out, err);
  if (command == "create" && args.size() == 4 && args[2] == "--decl") {
    return Create(path, args[3], out, err);
  }
  if (command == "export" && args.size() == 2) return Export(path, std::nullopt, out, err);
  if (command == "export" && args.size() == 4 && args[2] == "--key") {
    return Export(path, args[3], out, err);
  }
  if (command == "import" && args.size() == 3) return Import(path, args[2], out, err);
  if (command == "salvage") return Salvage({args.begin() + 1, args.end()}, out, err);
  return usage_error("'" + command + "' is not a command, or its options are wrong");
}

}  // namespace recfile
