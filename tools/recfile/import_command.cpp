// recfile import: the rows of a CSV file as new records, as one unit. The CSV file is read a
// window at a time and every row is checked, against the declaration and against what the
// programs accept; the rows that pass are appended past the data file's end, where nobody sees
// them (store::BulkAppend). Only when every row passed (or --skip-bad is given) is the import
// committed and the key files built once; a refusal, a failed write or a stop by a signal cuts
// the appended rows off again, and a kill leaves the import to the next open to undo or finish.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/store/bulk_append.h"
#include "platform/store/os_file.h"
#include "tools/recfile/command_support.h"
#include "tools/recfile/csv.h"
#include "tools/recfile/field_text.h"
#include "tools/recfile/file_snapshot.h"
#include "tools/recfile/program_rules.h"

namespace recfile {
namespace {

using store::RecordFile;
using store::Result;
using store::Status;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string BlankTrimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : Trimmed(text.substr(start));
}

// Reports the problems of one import, each with its place in the CSV file. The places are
// those of the window of the file being read, whose first line is base_line.
class Reporter {
 public:
  Reporter(const std::string& csv_path, std::ostream& err) : csv_path_(csv_path), err_(err) {}

  void SetWindow(const CsvPlaces* places, size_t base_line) {
    places_ = places;
    base_line_ = base_line;
  }
  size_t Line(size_t window_line) const { return base_line_ + window_line - 1; }
  void RefuseAt(size_t offset, const std::string& what) {
    CsvPlaces::Place place = places_->At(offset);
    err_ << "recfile: " << csv_path_ << " line " << Line(place.line) << ", column " << place.column
         << ": " << what << "\n";
    ++refused_;
  }
  void RefuseField(const CsvRow& row, size_t column, const std::string& field_name,
                   const FieldRefusal& refusal) {
    size_t offset = row.starts[column];
    if (refusal.at) offset = places_->OffsetInField(offset, *refusal.at);
    RefuseAt(offset, field_name + ": " + refusal.why);
  }
  void RefuseLine(size_t window_line, const std::string& what) {
    err_ << "recfile: " << csv_path_ << " line " << Line(window_line) << ": " << what << "\n";
    ++refused_;
  }
  void Warn(size_t window_line, const std::string& what) {
    err_ << "recfile: " << csv_path_ << " line " << Line(window_line) << ": warning: " << what
         << "\n";
    ++warnings_;
  }
  int refused() const { return refused_; }
  int warnings() const { return warnings_; }

 private:
  std::string csv_path_;
  const CsvPlaces* places_ = nullptr;
  size_t base_line_ = 1;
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

std::string RecordBytes(const RecordFile& file) {
  return std::string(file.Record().begin(), file.Record().end());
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

// A separator other than the one in use that the header holds: a file saved with another
// separator reads as one long name.
std::optional<char> OtherSeparatorIn(const CsvRow& header, char separator) {
  for (const char other : {',', ';', '\t'}) {
    if (other == separator) continue;
    for (const std::string& name : header.fields) {
      if (name.find(other) != std::string::npos) return other;
    }
  }
  return std::nullopt;
}

std::string SeparatorName(char separator) {
  return separator == '\t' ? "tabs" : "'" + std::string(1, separator) + "'";
}

// The separator as it is typed after --separator in a shell.
std::string SeparatorOption(char separator) {
  return separator == '\t' ? "tab" : "'" + std::string(1, separator) + "'";
}

// The files that make up the record file.
std::vector<std::string> StoreFilesOf(const RecordFile& file) {
  std::vector<std::string> paths = {file.path(), file.JournalFilePath()};
  for (size_t k = 0; k < file.decl().keys.size(); ++k) paths.push_back(file.KeyFilePath(k));
  return paths;
}

// The CSV file read a window at a time, each window ending at a row's end, so that memory stays
// bounded whatever the file's size. A row must fit in a window; one that does not is longer
// than any record can be written.
class CsvWindows {
 public:
  CsvWindows(int fd, char separator, size_t longest_row)
      : fd_(fd),
        separator_(separator),
        longest_row_(longest_row),
        window_(std::max<size_t>(size_t{256} << 10, 2 * longest_row)) {}

  // The next window's rows (the first window's start with the header); false at the end of the
  // file or on a failure (failed() then says so). too_long is set, with the rows before it, when
  // a row does not end within a whole window: reading stops there.
  bool Next(std::vector<CsvRow>& rows, bool& too_long, const volatile std::sig_atomic_t& stop) {
    rows.clear();
    too_long = false;
    // The text of the previous window's unfinished row stays at the start.
    text_.erase(0, consumed_);
    base_line_ += lines_consumed_;
    consumed_ = lines_consumed_ = 0;
    while (!at_end_ && text_.size() < window_ && !stop) {
      const size_t have = text_.size();
      text_.resize(window_);
      const ssize_t got = ::read(fd_, text_.data() + have, window_ - have);
      text_.resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
      if (got == 0) at_end_ = true;
      if (got < 0 && errno != EINTR) {
        failed_ = true;
        return false;
      }
    }
    if (stop || text_.empty()) return false;
    size_t usable = text_.size();
    if (!at_end_) {
      const size_t last_break = text_.rfind('\n');
      usable = last_break == std::string::npos ? 0 : last_break + 1;
    }
    view_ = std::string_view(text_).substr(0, usable);
    rows = ParseCsv(view_, separator_);
    // The last row may go on past the window (a quoted field over several lines): it is read
    // again at the start of the next window.
    if (!at_end_) {
      if (rows.size() == 1 && !rows[0].fault && usable <= longest_row_) {
        consumed_ = usable;  // one whole row, and the next one begun after it
      } else if (rows.size() <= 1) {
        too_long = true;
        rows.clear();
        return true;
      } else {
        consumed_ = rows.back().starts.front();
        rows.pop_back();
      }
    } else {
      consumed_ = text_.size();
    }
    lines_consumed_ = std::count(text_.begin(), text_.begin() + consumed_, '\n');
    return true;
  }
  bool failed() const { return failed_; }
  // The text of the current window and the number of its first line in the file.
  std::string_view text() const { return view_; }
  size_t base_line() const { return base_line_; }

 private:
  int fd_;
  char separator_;
  size_t longest_row_;
  size_t window_;
  std::string text_;
  std::string_view view_;
  size_t consumed_ = 0;
  size_t lines_consumed_ = 0;
  size_t base_line_ = 1;
  bool at_end_ = false;
  bool failed_ = false;
};

// The longest line that can hold a record of the declaration: every character of every field
// written in three bytes of UTF-8 and quoted, each quote doubled, and the separators.
size_t LongestRow(const store::FileDecl& decl) {
  size_t longest = 1024;
  for (const store::FieldDecl& field : decl.fields) longest += 6 * size_t{field.width} + 64;
  return longest;
}

// The records seen so far (those of the file and the rows added), by a hash of their bytes, to
// warn of a row that repeats one. Bounded: past its room, later rows are not looked for.
class SeenRecords {
 public:
  struct Seen {
    uint32_t hash = 0;
    uint32_t position = 0;  // 0: an empty place
    uint32_t line = 0;      // 0: a record of the file
  };
  // The table doubles as it fills, up to this many places (24 MiB).
  static constexpr size_t kMostPlaces = size_t{1} << 21;

  SeenRecords() : places_(4096) {}
  bool full() const { return places_.size() == kMostPlaces && count_ * 4 >= kMostPlaces * 3; }
  static uint32_t Hash(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Mixed, so that records that differ in one byte spread over the whole table.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
  }
  // The earlier record equal to bytes, found through same (which reads the record at a
  // position and compares); nullptr when none.
  template <typename Same>
  const Seen* Find(uint32_t hash, Same same) const {
    const size_t mask = places_.size() - 1;
    for (size_t i = hash & mask; places_[i].position != 0; i = (i + 1) & mask) {
      if (places_[i].hash == hash && same(places_[i])) return &places_[i];
    }
    return nullptr;
  }
  void Add(uint32_t hash, uint32_t position, uint32_t line) {
    if (full()) {
      left_out_ = true;
      return;
    }
    if (count_ * 2 >= places_.size() && places_.size() < kMostPlaces) {
      std::vector<Seen> old(places_.size() * 2);
      old.swap(places_);
      for (const Seen& seen : old) {
        if (seen.position != 0) Place(seen);
      }
    }
    Place({hash, position, line});
    ++count_;
  }
  void Clear() { std::vector<Seen>().swap(places_); }
  // Whether records were left out of the table (the rows after them were not compared to them).
  bool left_out() const { return left_out_; }
  size_t count() const { return count_; }

 private:
  void Place(const Seen& seen) {
    const size_t mask = places_.size() - 1;
    size_t i = seen.hash & mask;
    while (places_[i].position != 0) i = (i + 1) & mask;
    places_[i] = seen;
  }

  std::vector<Seen> places_;
  size_t count_ = 0;
  bool left_out_ = false;
};

// The signals that stop an import: it puts the file back, then ends as the signal asks.
volatile std::sig_atomic_t stop_signal = 0;
extern "C" void NoteStopSignal(int signal) { stop_signal = signal; }

class StopSignals {
 public:
  StopSignals() {
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;  // no SA_RESTART: a read waiting on a pipe returns
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &old_[i]);
  }
  ~StopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> old_;
};

// Ends the process as the signal that stopped it would have, once the file is back.
int EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return 128 + signal;
}

// What every step of one import works with.
struct ImportRun {
  const Options& options;
  const std::string& path;      // the data file
  const std::string& csv_path;  // the rows
  RecordFile& file;
  KnownFile known;
  Reporter& report;
  std::ostream& out;
  std::ostream& err;
  const store::FileDecl& decl() const { return file.decl(); }
};

// What every row is checked against: the header's columns as field indexes, and the category
// file when the tapes' categories are looked up (category_field set).
struct RowChecks {
  std::vector<size_t> columns;
  CategoryCheck categories;
  std::optional<size_t> category_field;
};

// The CSV file open for reading; -1, said on err, when it cannot be read.
int OpenCsv(const std::string& csv_path, std::ostream& err) {
  const int fd = ::open(csv_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat csv_stat = {};
  if (fd < 0 || ::fstat(fd, &csv_stat) != 0 || S_ISDIR(csv_stat.st_mode)) {
    if (fd >= 0) ::close(fd);
    err << "recfile: cannot read " << csv_path << "\n";
    return -1;
  }
  return fd;
}

// True, said on err, when copies of the files an older recfile took before an import are
// there, left by one that was killed.
bool EarlierImportLeftCopies(const RecordFile& file, const std::string& path, std::ostream& err) {
  FileSnapshot earlier(StoreFilesOf(file));
  const std::string copy = earlier.LeftOver();
  if (copy.empty()) return false;
  err << "recfile: an earlier import into " << path << " did not end: the copies " << copy
      << " (and of its other files) hold the file as it was before it. Rename them back over "
         "the files to undo that import, or remove them to "
      << "keep it; nothing imported\n";
  return true;
}

// The rows of the CSV file that hold anything, window after window, with their places given
// to the reporter as each window is read. A row longer than any record is refused on the way.
class CsvRowReader {
 public:
  CsvRowReader(int fd, const ImportRun& run)
      : run_(run),
        longest_row_(LongestRow(run.decl())),
        windows_(fd, run.options.separator, longest_row_) {}

  // The next row that holds anything (lines that hold nothing at all are no rows); nullptr at
  // the end.
  const CsvRow* Next() {
    while (true) {
      while (next_row_ < rows_.size()) {
        const CsvRow& row = rows_[next_row_++];
        if (!row.fault && row.fields.size() == 1 && row.fields[0].empty()) continue;
        const size_t end =
            next_row_ < rows_.size() ? rows_[next_row_].starts.front() : windows_.text().size();
        if (end - row.starts.front() > longest_row_) {
          run_.report.RefuseLine(row.line, "longer than any record of " + run_.path +
                                               " can be (more than " +
                                               std::to_string(longest_row_) + " bytes)");
          continue;
        }
        return &row;
      }
      if (too_long_ || !windows_.Next(rows_, too_long_, stop_signal)) return nullptr;
      places_.emplace(windows_.text(), run_.options.encoding == Encoding::kUtf8);
      run_.report.SetWindow(&*places_, windows_.base_line());
      next_row_ = 0;
    }
  }
  // Whether reading stopped at a row that does not end within a window.
  bool too_long() const { return too_long_; }
  bool failed() const { return windows_.failed(); }
  // A row that does not end within a window: refused where it starts, and reading stops.
  void RefuseTooLong() const {
    run_.err << "recfile: " << run_.csv_path << " line " << windows_.base_line()
             << ": longer than any record of " << run_.path << " can be (more than " << longest_row_
             << " bytes); reading stops here\n";
  }

 private:
  const ImportRun& run_;
  const size_t longest_row_;
  CsvWindows windows_;
  std::vector<CsvRow> rows_;
  std::optional<CsvPlaces> places_;
  size_t next_row_ = 0;
  bool too_long_ = false;
};

// The header's columns as field indexes; the exit code, said on err, when the header is not
// there or cannot be used.
std::optional<int> RefusedHeader(const ImportRun& run, const CsvRow* header,
                                 const CsvRowReader& rows, std::vector<size_t>& columns) {
  if (rows.failed()) {
    run.err << "recfile: cannot read " << run.csv_path << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  if (!header) {
    if (rows.too_long()) {
      rows.RefuseTooLong();
      run.err << "recfile: nothing imported into " << run.path << "\n";
      return 1;
    }
    run.err << "recfile: " << run.csv_path << " has no header line (the field names)\n";
    return 2;
  }
  if (!ReadHeader(*header, run.decl(), run.path, run.report, columns)) {
    if (std::optional<char> other = OtherSeparatorIn(*header, run.options.separator)) {
      run.err << "recfile: " << run.csv_path << ": the names of the header are separated by "
              << SeparatorName(*other) << ": such a file needs --separator "
              << SeparatorOption(*other) << "\n";
    }
    run.err << "recfile: nothing imported into " << run.path << "\n";
    return 1;
  }
  return std::nullopt;
}

// Sets checks up to look every row's category up (a tape file, without --force): the category
// file opened and the tapes' category field; false, said on err, when the file cannot be used.
bool OpenCategoryCheck(const ImportRun& run, RowChecks& checks) {
  const std::optional<size_t> field =
      run.known == KnownFile::kTapes ? FieldByName(run.decl(), "CATEGORY") : std::nullopt;
  if (!field || run.options.force) return true;
  std::string why;
  if (!checks.categories.Open(run.path, why)) {
    run.err << "recfile: cannot check the tapes' categories: " << why
            << "; nothing imported (--force takes the rows without that check)\n";
    return false;
  }
  checks.category_field = field;
  return true;
}

// The records there now, counted in existing and, to warn of a row that repeats one, kept in
// seen (not with --replace, which empties the file).
Status RememberOldRecords(store::BulkAppend& append, bool replace, SeenRecords& seen,
                          int64_t& existing) {
  std::string bytes;
  return append.ForEachOldRecord([&](uint32_t position, std::span<const uint8_t> record) {
    ++existing;
    if (replace) return;
    bytes.assign(record.begin(), record.end());
    seen.Add(SeenRecords::Hash(bytes), position, 0);
  });
}

// The row's values in the file's record buffer, when the row passes every check; false when it
// was refused (the reporter says why).
bool RecordFromRow(const ImportRun& run, const CsvRow& row, RowChecks& checks) {
  const std::vector<size_t>& columns = checks.columns;
  const store::FileDecl& decl = run.decl();
  if (row.fault) {
    run.report.RefuseAt(row.fault->offset, row.fault->what);
    return false;
  }
  if (row.fields.size() != columns.size()) {
    run.report.RefuseLine(row.line, std::to_string(row.fields.size()) + " values for " +
                                        std::to_string(columns.size()) + " columns");
    return false;
  }
  bool all_blank = true;
  for (const std::string& value : row.fields) {
    if (!BlankTrimmed(value).empty()) all_blank = false;
  }
  if (all_blank) {
    run.report.RefuseLine(row.line, "every value is blank");
    return false;
  }
  run.file.ClearRecord();
  const TextForm form{run.options.encoding, run.options.raw};
  for (size_t c = 0; c < columns.size(); ++c) {
    const store::FieldDecl& field = decl.fields[columns[c]];
    if (auto refused = SetFieldFromText(run.file.FieldAt(columns[c]), IsDateField(run.known, field),
                                        row.fields[c], form)) {
      run.report.RefuseField(row, c, field.name, *refused);
      return false;
    }
  }
  std::vector<std::string> trimmed;
  for (size_t i = 0; i < decl.fields.size(); ++i) {
    trimmed.push_back(Trimmed(run.file.FieldAt(i).GetString()));
  }
  if (std::string why = RefusedValues(run.known, decl, trimmed); !why.empty()) {
    run.report.RefuseLine(row.line, why);
    return false;
  }
  if (checks.category_field) {
    const std::string& name = trimmed[*checks.category_field];
    std::string why;
    const bool exists = !name.empty() && checks.categories.Exists(name, why);
    if (!exists) {
      run.report.RefuseLine(row.line, !why.empty() ? why
                                      : name.empty()
                                          ? "CATEGORY is blank; every tape needs a category"
                                          : "the category '" + name + "' is not in " +
                                                checks.categories.path() +
                                                " (add it first, or import with --force)");
      return false;
    }
  }
  return true;
}

// The earlier record or row with the same bytes, warned of; nullptr when there is none.
const SeenRecords::Seen* WarnOfRepeat(const ImportRun& run, store::BulkAppend& append,
                                      const SeenRecords& seen, const CsvRow& row,
                                      const std::string& bytes, uint32_t hash) {
  std::vector<uint8_t> other;
  const SeenRecords::Seen* same = seen.Find(hash, [&](const SeenRecords::Seen& earlier) {
    Result<bool> read = append.ReadRecord(earlier.position, other);
    return read.ok() && read.value && std::memcmp(bytes.data(), other.data(), bytes.size()) == 0;
  });
  if (same && same->line == 0) {
    run.report.Warn(row.line, "the same as the record at position " +
                                  std::to_string(same->position) +
                                  "; it is added again (--replace empties the file first)");
  } else if (same) {
    run.report.Warn(row.line,
                    "the same as line " + std::to_string(same->line) + "; both are added");
  }
  return same;
}

// Checks every row that follows and appends those that pass, until the end, a stop signal or
// a failed write; what failed, or "".
std::string AppendRows(const ImportRun& run, CsvRowReader& rows, RowChecks& checks,
                       store::BulkAppend& append, SeenRecords& seen) {
  const size_t record_length = run.decl().record_length;
  while (!stop_signal) {
    const CsvRow* next_one = rows.Next();
    if (!next_one) break;
    const CsvRow& row = *next_one;
    if (!RecordFromRow(run, row, checks)) continue;
    const std::string bytes = RecordBytes(run.file);
    const uint32_t hash = SeenRecords::Hash(bytes);
    const SeenRecords::Seen* same = WarnOfRepeat(run, append, seen, row, bytes, hash);
    // Once a row is refused nothing is imported (but with --skip-bad): the rest is only checked.
    if (run.report.refused() > 0 && !run.options.skip_bad) continue;
    const uint32_t position = append.NextPosition();
    if (!same) seen.Add(hash, position, static_cast<uint32_t>(run.report.Line(row.line)));
    Status added = append.Append(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), record_length));
    if (!added.ok()) {
      return "adding line " + std::to_string(run.report.Line(row.line)) +
             " failed: " + Describe(added);
    }
  }
  return "";
}

// The appended rows cut off again after a stop by a signal, said on err.
void AbandonStopped(const ImportRun& run, store::BulkAppend& append) {
  Status undone = append.Abandon();
  run.err << "recfile: stopped by a signal; nothing imported: ";
  if (undone.ok()) {
    run.err << run.path << " holds the records it held before\n";
  } else {
    run.err << "putting " << run.path << " back failed (" << Describe(undone)
            << "); its next open undoes the import\n";
  }
}

// The appended rows cut off again, with the cause ("" for none) and how the file is, on err.
void NothingImported(const ImportRun& run, store::BulkAppend& append, const std::string& cause) {
  Status undone = append.Abandon();
  if (!cause.empty()) run.err << "recfile: " << cause << "\n";
  if (undone.ok()) {
    run.err << "recfile: nothing imported; " << run.path << " holds the records it held before\n";
  } else {
    run.err << "recfile: putting " << run.path << " back failed: " << Describe(undone)
            << "; its next open undoes the import\n";
  }
}

// The exit code, with what was said, when the rows appended cannot all be kept: a failure, a
// row too long, more records than the file may hold, or refused rows without --skip-bad.
std::optional<int> RefusedImport(const ImportRun& run, store::BulkAppend& append,
                                 const std::string& failure, bool too_long, int64_t existing) {
  if (!failure.empty()) {
    NothingImported(run, append, run.path + ": " + failure);
    return 1;
  }
  if (too_long) {
    NothingImported(run, append, "");
    return 1;
  }
  const size_t added = append.appended();
  if (auto most = MostRecords(run.known)) {
    const size_t kept = run.options.replace ? 0 : static_cast<size_t>(existing);
    if (kept + added > static_cast<size_t>(*most)) {
      run.err << "recfile: " << run.path << " holds at most " << *most << " record; it has " << kept
              << " and the import adds " << added << " (--replace empties it first)\n";
      NothingImported(run, append, "");
      return 1;
    }
  }
  if (run.report.refused() > 0 && !run.options.skip_bad) {
    (void)append.Abandon();
    run.err << "recfile: nothing imported into " << run.path << ": " << run.report.refused()
            << " rows refused (--skip-bad adds the others)\n";
    run.out << run.path << ": 0 rows added, " << run.report.refused() << " refused\n";
    return 1;
  }
  return std::nullopt;
}

// Commits the import and says what it did; the exit code.
int CommitImport(const ImportRun& run, store::BulkAppend& append, int64_t existing) {
  const size_t added = append.appended();
  // From here the import is kept, whatever stops the process: the next open finishes it.
  if (Status committed = append.Commit(); !committed.ok()) {
    run.err << "recfile: " << run.path << ": writing failed: " << Describe(committed) << "\n";
    if (!run.file.IsOpen() || !store::FileExists(store::ImportJournalPath(run.path))) {
      run.err << "recfile: nothing imported; " << run.path << " holds the records it held before\n";
    } else {
      run.err << "recfile: the rows are in " << run.path
              << "; its next open finishes the import (building its key files)\n";
    }
    return 1;
  }
  if (stop_signal) {
    run.err << "recfile: the signal came after every row was written: the import was finished\n";
  }
  run.out << run.path << ": " << added << (added == 1 ? " row" : " rows") << " added, "
          << run.report.refused() << " refused";
  if (run.options.replace) run.out << ", " << existing << " records replaced";
  if (run.report.warnings() > 0) run.out << ", " << run.report.warnings() << " warnings";
  run.out << "\n";
  return run.report.refused() == 0 ? 0 : 1;
}

}  // namespace

int ImportCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  const std::string& csv_path = options.operands[1];
  const int fd = OpenCsv(csv_path, err);
  if (fd < 0) return 2;
  struct CloseCsv {
    int fd;
    ~CloseCsv() { ::close(fd); }
  } close_csv{fd};
  stop_signal = 0;
  StopSignals signals;
  // The import has the file to itself, so that no station's work mixes with a run that may
  // have to be put back.
  auto file = OpenDescribed(path, store::Access::kExclusive, err);
  if (!file) return 2;
  if (EarlierImportLeftCopies(*file, path, err)) return 2;
  Reporter report(csv_path, err);
  const ImportRun run{options, path, csv_path, *file, RecogniseFile(file->decl()),
                      report,  out,  err};
  CsvRowReader rows(fd, run);

  const CsvRow* header = rows.Next();
  if (stop_signal) {
    err << "recfile: stopped by a signal; nothing imported into " << path << "\n";
    file.reset();
    return EndBySignal(stop_signal);
  }
  RowChecks checks;
  if (std::optional<int> refused = RefusedHeader(run, header, rows, checks.columns)) {
    return *refused;
  }
  if (!OpenCategoryCheck(run, checks)) return 1;

  store::BulkAppend append(*file);
  if (Status begun = append.Begin(options.replace); !begun.ok()) {
    err << "recfile: " << path << ": " << Describe(begun) << "; nothing imported\n";
    return 1;
  }
  SeenRecords seen;
  int64_t existing = 0;
  if (Status status = RememberOldRecords(append, options.replace, seen, existing); !status.ok()) {
    (void)append.Abandon();
    err << "recfile: reading " << path << " failed: " << Describe(status) << "; nothing imported\n";
    return 1;
  }
  // What failed when a write did.
  std::string failure = AppendRows(run, rows, checks, append, seen);
  if (seen.left_out()) {
    err << "recfile: warning: rows were compared with the first " << seen.count()
        << " records and rows only, for repeats\n";
  }
  seen.Clear();
  if (stop_signal) {
    AbandonStopped(run, append);
    file.reset();
    return EndBySignal(stop_signal);
  }
  if (rows.too_long()) rows.RefuseTooLong();
  if (rows.failed() && failure.empty()) {
    failure = "reading " + csv_path + " failed: " + std::strerror(errno);
  }
  if (std::optional<int> refused = RefusedImport(run, append, failure, rows.too_long(), existing)) {
    return *refused;
  }
  return CommitImport(run, append, existing);
}

}  // namespace recfile
