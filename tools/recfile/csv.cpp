#include "tools/recfile/csv.h"

namespace recfile {

std::string CsvField(std::string_view text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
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

std::vector<CsvRow> ParseCsv(std::string_view text, std::string& error) {
  std::vector<CsvRow> rows;
  size_t line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool in_quotes = false;
    bool row_done = false;
    while (!row_done) {
      if (i >= text.size()) {
        if (in_quotes) {
          error = "line " + std::to_string(row.line) + ": a quoted field is not closed";
          return rows;
        }
        row.fields.push_back(field);
        break;
      }
      char c = text[i++];
      if (in_quotes) {
        if (c == '"') {
          if (i < text.size() && text[i] == '"') {
            field += '"';
            ++i;
          } else {
            in_quotes = false;
          }
        } else {
          if (c == '\n') ++line;
          field += c;
        }
      } else if (c == '"') {
        in_quotes = true;
      } else if (c == ',') {
        row.fields.push_back(field);
        field.clear();
      } else if (c == '\r' && i < text.size() && text[i] == '\n') {
        // the LF that follows ends the row
      } else if (c == '\n') {
        ++line;
        row.fields.push_back(field);
        row_done = true;
      } else {
        field += c;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace recfile
