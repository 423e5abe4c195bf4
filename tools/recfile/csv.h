// CSV as RFC 4180 writes it: fields separated by commas, quoted when they hold a comma, a quote,
// a line break or leading or trailing blanks, quotes doubled inside quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recfile {

// One field, quoted when it must be.
std::string CsvField(std::string_view text);
// One record line (with CRLF, as the RFC has it).
std::string CsvLine(const std::vector<std::string>& fields);

struct CsvRow {
  size_t line = 0;  // line number where the row starts (1-based)
  std::vector<std::string> fields;
};

// Splits CSV text into rows (CRLF or LF line ends; quoted fields may span lines). An unclosed
// quote ends the input; error then names the line where that row began.
std::vector<CsvRow> ParseCsv(std::string_view text, std::string& error);

}  // namespace recfile
