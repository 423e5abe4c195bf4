/*
 * Writes CSV lines and reads CSV text back into rows, keeping byte offsets so that messages can
 * point into the text. ParseCsv records where each field and fault begins, counted from the start
 * of the whole text including a byte order mark. CsvPlaces turns such offsets into line and
 * column, and OffsetInField first maps a position in an unquoted value back to the text. Both must
 * therefore be given the same text.
 */
#include "tools/recfile/csv.h"

#include <algorithm>

namespace recfile {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A CR without an LF after it is not a line end and stays part of the field.
bool AtLineEnd(std::string_view text, size_t i) {
  return i >= text.size() || text[i] == '\n' ||
         (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

// Past the line end at i (CRLF or LF); i itself when at the end of the text.
size_t PastLineEnd(std::string_view text, size_t i) {
  if (i < text.size() && text[i] == '\r') ++i;
  if (i < text.size() && text[i] == '\n') ++i;
  return i;
}

size_t LinesIn(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

}  // namespace

std::string CsvField(std::string_view text) {
  // A leading byte order mark is quoted too, or a reader would take it for the file's.
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' ')) ||
               text.starts_with(kByteOrderMark);
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // Doubles a quote inside the field: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + CsvField(fields[i]);
  return out + "\r\n";
}

std::vector<CsvRow> ParseCsv(std::string_view text, char separator) {
  std::vector<CsvRow> rows;
  size_t i = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  size_t line = 1;
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    const size_t row_start = i;
    // One field per turn; the row ends at a line end outside quotes.
    while (true) {
      std::string field;
      row.starts.push_back(i);
      if (i < text.size() && text[i] == '"') {
        const size_t opening = i++;
        bool closed = false;
        while (i < text.size()) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          field += text[i++];
        }
        if (!closed) {
          // Points at the opening quote, since the end of the text would not show where the
          // trouble began.
          row.fault = CsvFault{opening, "a quoted field is not closed"};
        } else if (i < text.size() && text[i] != separator && !AtLineEnd(text, i)) {
          row.fault = CsvFault{i, "text after the closing quote of a field"};
        }
      } else {
        while (i < text.size() && text[i] != separator && !AtLineEnd(text, i)) {
          if (text[i] == '"') {
            row.fault = CsvFault{i, "a quote inside a field that does not start with one"};
            break;
          }
          field += text[i++];
        }
      }
      // Done for a faulty field too, so fields and starts keep the same length.
      row.fields.push_back(std::move(field));
      if (row.fault) {
        // Read on at the next line; an unclosed quote has taken the rest of the text.
        while (!AtLineEnd(text, i)) ++i;
        break;
      }
      if (i < text.size() && text[i] == separator) {
        // The next turn runs even at the end of the text, so "a," gives two fields, the second
        // empty.
        ++i;
        continue;
      }
      break;
    }
    line += LinesIn(text.substr(row_start, i - row_start));
    const size_t next = PastLineEnd(text, i);
    if (next != i) ++line;
    i = next;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Keeps only a view, so the text must outlive this object.
CsvPlaces::CsvPlaces(std::string_view text, bool utf8) : text_(text), utf8_(utf8) {
  line_starts_.push_back(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(i + 1);
  }
}

CsvPlaces::Place CsvPlaces::At(size_t offset) const {
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  size_t line = after - line_starts_.begin();
  size_t start = line_starts_[line == 0 ? 0 : line - 1];
  if (line == 0) line = 1;
  size_t column = 1;
  for (size_t i = start; i < offset && i < text_.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text_[i]);
    if (!utf8_ || (byte & 0xC0) != 0x80) ++column;
  }
  return {line, column};
}

size_t CsvPlaces::OffsetInField(size_t field_start, size_t value_offset) const {
  if (field_start >= text_.size() || text_[field_start] != '"') return field_start + value_offset;
  size_t i = field_start + 1;
  for (size_t taken = 0; taken < value_offset && i < text_.size(); ++taken) {
    // A quote in the value takes two bytes in the text. For "a""b" starting at 10, value offset 2
    // steps from 11 to 12 to 14, where b stands.
    i += text_[i] == '"' ? 2 : 1;
  }
  return i;
}

}  // namespace recfile
