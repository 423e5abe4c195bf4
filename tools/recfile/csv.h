// CSV as RFC 4180 writes it and as spreadsheet programs save it: fields separated by commas,
// quoted when they hold a comma, a quote, a line break or leading or trailing blanks, quotes
// doubled inside quotes. Reading also takes a UTF-8 byte order mark, CRLF or LF line ends, quoted
// fields that span lines, and another separator (the semicolon or tab that spreadsheets write
// where the comma is the decimal mark).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recfile {

// One field, quoted when it must be.
std::string CsvField(std::string_view text);
// One record line (with CRLF, as the RFC has it).
std::string CsvLine(const std::vector<std::string>& fields);

// A fault that makes a row unreadable: where it is (a byte offset into the text) and what it is.
struct CsvFault {
  size_t offset = 0;
  std::string what;
};

struct CsvRow {
  size_t line = 0;  // line number where the row starts (1-based)
  std::vector<std::string> fields;
  std::vector<size_t> starts;  // byte offset in the text where each field begins
  // Set when the row could not be read; fields then holds what came before the fault, and
  // reading went on at the next line.
  std::optional<CsvFault> fault;
};

// The rows of a CSV text whose fields are separated by separator. A quote inside a field that
// does not start with one, text after a closing quote and a quote that is never closed make that
// row faulty; the rows after it are read as usual.
std::vector<CsvRow> ParseCsv(std::string_view text, char separator = ',');

// Line and column (both 1-based, the column in characters) of byte offsets in a CSV text.
class CsvPlaces {
 public:
  // utf8: count a multi-byte character as one column; otherwise every byte is a column.
  CsvPlaces(std::string_view text, bool utf8);
  struct Place {
    size_t line = 0, column = 0;
  };
  Place At(size_t offset) const;
  // The offset in the text of byte value_offset of the field that starts at field_start (the
  // field's opening quote and doubled quotes taken into account).
  size_t OffsetInField(size_t field_start, size_t value_offset) const;

 private:
  std::string_view text_;
  bool utf8_;
  std::vector<size_t> line_starts_;
};

}  // namespace recfile
