/*
 * Turns a captured ESC/P stream into a PDF, with the streams passed in so that it can run without
 * a real console. Run reads the options and two names, loads the whole input, converts it in
 * memory and only then writes the result. It returns 2 for a wrong command line and 1 when
 * reading, converting or writing fails.
 */
#include "tools/escp2pdf/escp2pdf_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/files/named_output.h"
#include "platform/pdf/printed_paper_pdf.h"

namespace escp2pdf {
namespace {

constexpr const char* kUsage =
    "usage: escp2pdf [--page=strip|letter|a4] IN OUT\n"
    "  IN   a captured ESC/P stream, - for standard input\n"
    "  OUT  the PDF to write, - for standard output\n"
    "  --page=strip   one label strip page per 2-inch form (the default)\n"
    "  --page=letter  labels on US-letter sheets, --page=a4 on A4 sheets\n";

std::optional<std::string> ReadInput(const std::string& name, std::istream& in,
                                     std::string& reason) {
  if (name == "-") {
    std::ostringstream bytes;
    // With no input at all this marks the string stream as failed, but its text is still the empty
    // string, so that is what gets returned.
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Binary mode keeps the printer codes from being altered as line ends on platforms that
  // translate them.
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    reason = "read error";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  pdf::PageLayout layout = pdf::PageLayout::Strip;
  std::vector<std::string> names;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg.rfind("--page=", 0) == 0) {
      std::optional<pdf::PageLayout> named = pdf::PageLayoutNamed(arg.substr(7));
      if (!named) {
        err << "escp2pdf: unknown page " << arg.substr(7) << " (strip, letter or a4)\n";
        return 2;
      }
      // When the option is repeated, the last one counts.
      layout = *named;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone dash does not get here, since the length test lets it through as a name.
      err << "escp2pdf: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      names.push_back(arg);
    }
  }
  if (names.size() != 2) {
    err << kUsage;
    return 2;
  }
  std::string reason;
  std::optional<std::string> stream = ReadInput(names[0], in, reason);
  if (!stream) {
    err << "escp2pdf: cannot read " << names[0] << ": " << reason << "\n";
    return 1;
  }
  const std::string title = names[0] == "-" ? std::string("ESC/P stream") : names[0];
  // The document is complete before the output is touched, so a stream that cannot be converted
  // leaves an existing file as it was.
  pdf::PdfOutcome document = pdf::StreamPdf(*stream, layout, title);
  if (!document.ok) {
    err << "escp2pdf: " << names[0] << ": " << document.reason << "\n";
    return 1;
  }
  if (std::string failure = files::WriteNamedOutput(names[1], document.pdf, &out);
      !failure.empty()) {
    err << "escp2pdf: cannot write " << names[1] << ": " << failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace escp2pdf
