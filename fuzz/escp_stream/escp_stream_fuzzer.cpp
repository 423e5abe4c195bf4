// A byte stream of arbitrary bytes, as escp2pdf may be given: the reader either refuses it at an
// offset inside the stream, or lays out text that came from the stream, on the forms it counts,
// within its edges; a small layout is drawn as a PDF without a failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/escp/escp_interpreter.h"
#include "platform/pdf/printed_paper_pdf.h"

// fontconfig keeps the font list it read once for the whole process and leaves part of it
// unreachable at exit; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  const escp::Interpretation result = escp::InterpretStream(stream);
  if (!result.ok) {
    fuzz::Require(result.failed_at < size, "a refusal names an offset outside the stream");
    fuzz::Require(!result.reason.empty(), "a refusal gives no reason");
    return 0;
  }
  const escp::PrintedPaper& paper = result.paper;
  size_t printed = 0;
  for (const escp::TextRun& run : paper.runs) {
    fuzz::Require(run.form >= 0 && run.form < paper.forms, "text on a form that was not counted");
    fuzz::Require(run.line >= 0 && run.line < escp::kLinesPerForm, "text outside its form");
    fuzz::Require(!run.text.empty(), "an empty run");
    fuzz::Require(run.offset + run.text.size() <= size, "a run beyond the stream");
    fuzz::Require(stream.substr(run.offset, 1) == run.text.substr(0, 1),
                  "a run's first character is not the stream's byte");
    fuzz::Require(run.x >= paper.left_edge &&
                      run.x + run.advance * static_cast<int>(run.text.size()) <= paper.right_edge,
                  "a run outside the paper's edges");
    printed += run.text.size();
  }
  fuzz::Require(printed <= size, "more characters than bytes");
  if (paper.forms > 0 && paper.forms <= 4) {
    for (pdf::PageLayout layout : {pdf::PageLayout::Strip, pdf::PageLayout::A4}) {
      const pdf::PdfOutcome document = pdf::PrintedPaperPdf(paper, layout, "fuzz");
      fuzz::Require(document.ok, "a layout the reader made cannot be drawn");
      fuzz::Require(document.pdf.rfind("%PDF-", 0) == 0, "the document is not a PDF");
    }
  }
  return 0;
}
