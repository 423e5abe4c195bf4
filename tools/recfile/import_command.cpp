// recfile import: the rows of a CSV file as new records. Every row is checked first, against the
// declaration and against what the programs accept; only when every row passes (or --skip-bad
// is given) are the records written, in one change batch, and a write that fails puts the
// copies taken before it back, so a refused or failed import leaves the file as it was.
#include <filesystem>
#include <map>
#include <unordered_map>

#include "tools/recfile/command_support.h"
#include "tools/recfile/csv.h"
#include "tools/recfile/field_text.h"
#include "tools/recfile/file_snapshot.h"
#include "tools/recfile/program_rules.h"

namespace recfile {
namespace {

using store::RecordFile;
using store::Status;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string BlankTrimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : Trimmed(text.substr(start));
}

// Reports the problems of one import, each with its place in the CSV file.
class Reporter {
 public:
  Reporter(const std::string& csv_path, const std::string& text, Encoding encoding,
           std::ostream& err)
      : csv_path_(csv_path), places_(text, encoding == Encoding::kUtf8), err_(err) {}

  void RefuseAt(size_t offset, const std::string& what) {
    CsvPlaces::Place place = places_.At(offset);
    err_ << "recfile: " << csv_path_ << " line " << place.line << ", column " << place.column
         << ": " << what << "\n";
    ++refused_;
  }
  void RefuseField(const CsvRow& row, size_t column, const std::string& field_name,
                   const FieldRefusal& refusal) {
    size_t offset = row.starts[column];
    if (refusal.at) offset = places_.OffsetInField(offset, *refusal.at);
    RefuseAt(offset, field_name + ": " + refusal.why);
  }
  void RefuseLine(size_t line, const std::string& what) {
    err_ << "recfile: " << csv_path_ << " line " << line << ": " << what << "\n";
    ++refused_;
  }
  void Warn(size_t line, const std::string& what) {
    err_ << "recfile: " << csv_path_ << " line " << line << ": warning: " << what << "\n";
    ++warnings_;
  }
  int refused() const { return refused_; }
  int warnings() const { return warnings_; }

 private:
  std::string csv_path_;
  CsvPlaces places_;
  std::ostream& err_;
  int refused_ = 0;
  int warnings_ = 0;
};

// Whether a category name exists in the category file beside the tape file, found as the tape
// form finds it (through the category key, letter case aside).
class CategoryCheck {
 public:
  // The category file beside data_path; false with the reason when it cannot be used.
  bool Open(const std::string& data_path, std::string& why) {
    path_ = (std::filesystem::path(data_path).parent_path() / "CATEGORY.DAT").string();
    store::Result<store::FileReport> report = store::InspectFile(path_);
    if (!report.ok()) {
      why = path_ + " cannot be read: " + Describe(report.status);
      return false;
    }
    file_ = std::make_unique<RecordFile>(path_, report.value.decl);
    Status opened = file_->Open(store::Access::kShared);
    auto key = KeyByName(file_->decl(), "CATEGORYK1");
    auto field = FieldByName(file_->decl(), "CATEGORY");
    if (!opened.ok() || !key || !field) {
      why = path_ + (opened.ok() ? " is not a category file" : ": " + Describe(opened));
      return false;
    }
    key_ = *key;
    field_ = *field;
    return true;
  }
  const std::string& path() const { return path_; }

  // True when found; false with why set when the look-up itself failed.
  bool Exists(const std::string& name, std::string& why) {
    auto known = found_.find(name);
    if (known != found_.end()) return known->second;
    file_->ClearRecord();
    file_->FieldAt(field_).SetString(name);
    Status status = file_->GetByKey(key_);
    if (!status.ok() && status.code() != platform::error::kRecordNotFound) {
      why = "looking it up in " + path_ + " failed: " + Describe(status);
      return false;
    }
    return found_[name] = status.ok();
  }

 private:
  std::string path_;
  std::unique_ptr<RecordFile> file_;
  size_t key_ = 0, field_ = 0;
  std::map<std::string, bool> found_;
};

struct PreparedRecord {
  size_t line = 0;
  std::string bytes;
};

std::string RecordBytes(const RecordFile& file) {
  return std::string(file.Record().begin(), file.Record().end());
}

// Every record of the file: its bytes and its position.
bool ReadAllRecords(RecordFile& file, std::vector<std::pair<std::string, int32_t>>& records,
                    std::string& why) {
  (void)file.SetRecordOrder();  // fails only on a file that is not open, as Next below says
  Status status;
  while ((status = file.Next()).ok())
    records.emplace_back(RecordBytes(file), file.CurrentPosition());
  if (status.code() != platform::error::kRecordNotAvailable) {
    why = Describe(status);
    return false;
  }
  return true;
}

// The header's columns as field indexes; false when a column is unknown or given twice.
bool ReadHeader(const CsvRow& header, const store::FileDecl& decl, const std::string& path,
                Reporter& report, std::vector<size_t>& columns) {
  if (header.fault) {
    report.RefuseAt(header.fault->offset, header.fault->what);
    return false;
  }
  bool good = true;
  std::map<size_t, size_t> seen;  // field index -> column number
  for (size_t c = 0; c < header.fields.size(); ++c) {
    const std::string name = BlankTrimmed(header.fields[c]);
    auto index = FieldByName(decl, name);
    if (!index) {
      report.RefuseAt(header.starts[c], path + " has no field '" + name + "'");
      good = false;
      continue;
    }
    if (auto earlier = seen.find(*index); earlier != seen.end()) {
      report.RefuseAt(header.starts[c], "the column " + decl.fields[*index].name +
                                            " is given twice (also column " +
                                            std::to_string(earlier->second + 1) + ")");
      good = false;
      continue;
    }
    seen[*index] = c;
    columns.push_back(*index);
  }
  return good;
}

// The files that make up the record file.
std::vector<std::string> StoreFilesOf(const RecordFile& file) {
  std::vector<std::string> paths = {file.path(), file.JournalFilePath()};
  for (size_t k = 0; k < file.decl().keys.size(); ++k) paths.push_back(file.KeyFilePath(k));
  return paths;
}

// Empties the file (with --replace) and adds the prepared records, in one change batch.
// Returns "" or what failed.
std::string WriteRecords(RecordFile& file, const std::vector<PreparedRecord>& prepared,
                         const std::vector<std::pair<std::string, int32_t>>& existing,
                         bool replace) {
  RecordFile::ChangeBatch batch(file);
  if (replace) {
    for (const auto& record : existing) {
      Status status = file.Get(record.second);
      if (status.ok()) status = file.Delete();
      if (!status.ok()) {
        return "emptying the file failed at record " + std::to_string(record.second) + ": " +
               Describe(status);
      }
    }
  }
  for (const PreparedRecord& record : prepared) {
    std::copy(record.bytes.begin(), record.bytes.end(), file.Record().begin());
    Status status = file.Add();
    if (!status.ok()) {
      return "adding line " + std::to_string(record.line) + " failed: " + Describe(status);
    }
  }
  if (Status ended = batch.End(); !ended.ok()) return "writing failed: " + Describe(ended);
  return "";
}

}  // namespace

int ImportCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  const std::string& csv_path = options.operands[1];
  std::optional<std::string> text = ReadWholeFile(csv_path);
  if (!text) {
    err << "recfile: cannot read " << csv_path << "\n";
    return 2;
  }
  std::vector<CsvRow> rows = ParseCsv(*text);
  // Lines that hold nothing at all are no rows.
  std::erase_if(rows, [](const CsvRow& row) {
    return !row.fault && row.fields.size() == 1 && row.fields[0].empty();
  });
  if (rows.empty()) {
    err << "recfile: " << csv_path << " has no header line (the field names)\n";
    return 2;
  }
  // The import has the file to itself, so that no station's work mixes with a run that may
  // have to be put back.
  auto file = OpenDescribed(path, store::Access::kExclusive, err);
  if (!file) return 2;
  {
    FileSnapshot earlier(StoreFilesOf(*file));
    if (const std::string copy = earlier.LeftOver(); !copy.empty()) {
      err << "recfile: an earlier import into " << path << " did not end: the copies " << copy
          << " (and of its other files) hold the file as it was before it. Rename them back over "
             "the files to undo that import, or remove them to "
          << "keep it; nothing imported\n";
      return 2;
    }
  }
  const store::FileDecl& decl = file->decl();
  const KnownFile known = RecogniseFile(decl);
  Reporter report(csv_path, *text, options.encoding, err);

  std::vector<size_t> columns;
  if (!ReadHeader(rows[0], decl, path, report, columns)) {
    err << "recfile: nothing imported into " << path << "\n";
    return 1;
  }

  CategoryCheck categories;
  const std::optional<size_t> category_field =
      known == KnownFile::kTapes ? FieldByName(decl, "CATEGORY") : std::nullopt;
  if (category_field && !options.force) {
    std::string why;
    if (!categories.Open(path, why)) {
      err << "recfile: cannot check the tapes' categories: " << why
          << "; nothing imported (--force takes the rows without that check)\n";
      return 1;
    }
  }

  std::vector<std::pair<std::string, int32_t>> existing;
  {
    std::string why;
    if (!ReadAllRecords(*file, existing, why)) {
      err << "recfile: reading " << path << " failed: " << why << "; nothing imported\n";
      return 1;
    }
  }
  std::unordered_map<std::string, int32_t> existing_at;  // record bytes -> position
  if (!options.replace) {
    for (const auto& [bytes, position] : existing) existing_at.emplace(bytes, position);
  }
  std::unordered_map<std::string, size_t> earlier_rows;  // record bytes -> line

  std::vector<PreparedRecord> prepared;
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.fault) {
      report.RefuseAt(row.fault->offset, row.fault->what);
      continue;
    }
    if (row.fields.size() != columns.size()) {
      report.RefuseLine(row.line, std::to_string(row.fields.size()) + " values for " +
                                      std::to_string(columns.size()) + " columns");
      continue;
    }
    bool all_blank = true;
    for (const std::string& value : row.fields) {
      if (!BlankTrimmed(value).empty()) all_blank = false;
    }
    if (all_blank) {
      report.RefuseLine(row.line, "every value is blank");
      continue;
    }
    file->ClearRecord();
    bool fits = true;
    for (size_t c = 0; c < columns.size() && fits; ++c) {
      const store::FieldDecl& field = decl.fields[columns[c]];
      if (auto refused = SetFieldFromText(file->FieldAt(columns[c]), IsDateField(known, field),
                                          row.fields[c], options.encoding)) {
        report.RefuseField(row, c, field.name, *refused);
        fits = false;
      }
    }
    if (!fits) continue;
    std::vector<std::string> trimmed;
    for (size_t i = 0; i < decl.fields.size(); ++i) {
      trimmed.push_back(Trimmed(file->FieldAt(i).GetString()));
    }
    if (std::string why = RefusedValues(known, decl, trimmed); !why.empty()) {
      report.RefuseLine(row.line, why);
      continue;
    }
    if (category_field && !options.force) {
      const std::string& name = trimmed[*category_field];
      std::string why;
      const bool exists = !name.empty() && categories.Exists(name, why);
      if (!exists) {
        report.RefuseLine(row.line, !why.empty() ? why
                                    : name.empty()
                                        ? "CATEGORY is blank; every tape needs a category"
                                        : "the category '" + name + "' is not in " +
                                              categories.path() +
                                              " (add it first, or import with --force)");
        continue;
      }
    }
    std::string bytes = RecordBytes(*file);
    if (auto same = existing_at.find(bytes); same != existing_at.end()) {
      report.Warn(row.line, "the same as the record at position " + std::to_string(same->second) +
                                "; it is added again (--replace empties the file first)");
    } else if (auto twin = earlier_rows.find(bytes); twin != earlier_rows.end()) {
      report.Warn(row.line,
                  "the same as line " + std::to_string(twin->second) + "; both are added");
    } else {
      earlier_rows.emplace(bytes, row.line);
    }
    prepared.push_back({row.line, std::move(bytes)});
  }

  if (auto most = MostRecords(known)) {
    const size_t kept = options.replace ? 0 : existing.size();
    if (kept + prepared.size() > static_cast<size_t>(*most)) {
      err << "recfile: " << path << " holds at most " << *most << " record; it has " << kept
          << " and the import adds " << prepared.size() << " (--replace empties it first)\n";
      err << "recfile: nothing imported into " << path << "\n";
      return 1;
    }
  }
  if (report.refused() > 0 && !options.skip_bad) {
    err << "recfile: nothing imported into " << path << ": " << report.refused()
        << " rows refused (--skip-bad adds the others)\n";
    out << path << ": 0 rows added, " << report.refused() << " refused\n";
    return 1;
  }

  // Copies of the files first, so that a write that fails half-way (a full disk) can put the
  // file back as it was; the file stays this run's own until then.
  FileSnapshot snapshot(StoreFilesOf(*file));
  std::string why;
  if (!snapshot.Take(why)) {
    err << "recfile: " << why << "; nothing imported (the import needs room for a copy of " << path
        << " and its key files)\n";
    return 1;
  }
  std::string failure = WriteRecords(*file, prepared, existing, options.replace);
  if (!failure.empty()) {
    (void)file->Close();  // the snapshot is put back below, whatever the close wrote
    err << "recfile: " << path << ": " << failure << "\n";
    if (snapshot.PutBack(why)) {
      err << "recfile: nothing imported; " << path << " holds the records it held before\n";
    } else {
      err << "recfile: " << why << "; the copies *" << FileSnapshot::CopyPath("")
          << " hold the file as it was: put them back by hand\n";
    }
    return 1;
  }
  snapshot.Discard();
  const size_t added = prepared.size();
  const size_t removed = options.replace ? existing.size() : 0;
  out << path << ": " << added << (added == 1 ? " row" : " rows") << " added, " << report.refused()
      << " refused";
  if (options.replace) out << ", " << removed << " records replaced";
  if (report.warnings() > 0) out << ", " << report.warnings() << " warnings";
  out << "\n";
  return report.refused() == 0 ? 0 : 1;
}

}  // namespace recfile
