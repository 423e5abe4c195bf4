// Reading a PDF back the way a person checks a print: the words with their boxes (pdftotext
// -bbox), the pages (pdfinfo), the fonts (pdffonts) and which text is bold (pdftohtml -xml),
// all from poppler-utils.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"

namespace pdf_test {

using test_support::CommandOutput;
using test_support::ShellQuoted;

inline std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"},
      {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), character);
    }
  }
  return text;
}

struct PdfWord {
  int page = 0;  // 0 for the first
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the page's top left
  std::string text;                                   // UTF-8
  double y_middle() const { return (y_min + y_max) / 2; }
};

inline std::vector<PdfWord> WordsOf(const std::string& pdf) {
  const std::string html = CommandOutput("pdftotext -bbox " + ShellQuoted(pdf) + " -");
  static const std::regex word_or_page(
      "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  int page = -1;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word_or_page);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    if (!match[1].matched) {
      ++page;
      continue;
    }
    PdfWord word;
    word.page = page;
    word.x_min = std::stod(match[1]);
    word.y_min = std::stod(match[2]);
    word.x_max = std::stod(match[3]);
    word.y_max = std::stod(match[4]);
    word.text = Unescaped(match[5]);
    words.push_back(word);
  }
  return words;
}

// Pages of the document; 0 when it cannot be read as a PDF.
inline int PagesOf(const std::string& pdf) {
  const std::string info = CommandOutput("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null");
  std::smatch match;
  static const std::regex pages("Pages:\\s+([0-9]+)");
  return std::regex_search(info, match, pages) ? std::stoi(match[1]) : 0;
}

// The page size in points, "width x height".
inline std::string PageSizeOf(const std::string& pdf) {
  const std::string info = CommandOutput("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null");
  std::smatch match;
  static const std::regex size("Page size:\\s+([0-9.]+ x [0-9.]+) pts");
  return std::regex_search(info, match, size) ? std::string(match[1]) : std::string();
}

// The names of the fonts the document uses (subset prefixes removed).
inline std::vector<std::string> FontNamesOf(const std::string& pdf) {
  const std::string listing = CommandOutput("pdffonts " + ShellQuoted(pdf));
  static const std::regex name("(?:^|\\n)(?:[A-Z]{6}\\+)?([^ \\n]+) +(?:TrueType|Type)");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// Each run of text on the first page with whether it is set in a bold face.
struct StyledText {
  std::string text;
  bool bold = false;
};
inline std::vector<StyledText> StyledTextsOf(const std::string& pdf) {
  const std::string xml =
      CommandOutput("pdftohtml -xml -i -stdout -q -f 1 -l 1 " + ShellQuoted(pdf));
  static const std::regex text("<text [^>]*>(<b>)?([^<]*)(?:</b>)?</text>");
  std::vector<StyledText> texts;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), text);
       it != std::sregex_iterator(); ++it) {
    texts.push_back({Unescaped((*it)[2]), (*it)[1].matched});
  }
  return texts;
}

}  // namespace pdf_test
