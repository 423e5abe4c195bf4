// A PDF of the paper an ESC/P printer would print: the characters at their columns and lines in
// a monospaced font stretched or narrowed to the pitch the stream asked for, bold where
// emphasized, code-page-437 characters as their glyphs. One document holds every form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/escp/escp_interpreter.h"

namespace pdf {

// Where the forms go. Strip: one page per form, as high as the form (2 inches) and as wide as
// the paper was printed (the left margin and the widest line). Letter and A4: the forms as
// labels on portrait sheets, edge to edge in columns and rows, as many to a sheet as fit; the
// printer's left margin is left out there.
enum class PageLayout { Strip, Letter, A4 };

// "strip", "letter" or "a4" (any case); nullopt for anything else.
std::optional<PageLayout> PageLayoutNamed(std::string_view name);

// Label cells to a sheet for forms printed this wide (1 for the strip).
int LabelsPerPage(const escp::PrintedPaper& paper, PageLayout layout);

struct PdfOutcome {
  bool ok = false;
  std::string pdf;     // the document when ok
  std::string reason;  // why not
};

// The document of the printed paper; title goes into its information. Paper without a single
// form is refused (there is nothing to print).
PdfOutcome PrintedPaperPdf(const escp::PrintedPaper& paper, PageLayout layout,
                           std::string_view title);

// The stream interpreted and drawn; a stream the interpreter refuses gives its reason.
PdfOutcome StreamPdf(std::string_view stream, PageLayout layout, std::string_view title);

}  // namespace pdf
