/*
 * Draws interpreted printer output as a PDF through cairo. StreamPdf runs the interpreter and
 * hands its paper to PrintedPaperPdf, which sizes a cell for one form, fits a grid of such cells
 * to the page and walks forms and text runs together in one pass, calling DrawRun for each run.
 * Positions arrive in printer units and become points, 72 to the inch. Cairo passes the finished
 * bytes to AppendTo, which collects them in a string that becomes the outcome only if the surface
 * ends without an error.
 */
#include "platform/pdf/printed_paper_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/text/code_page_437.h"

namespace pdf {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerUnit = kPointsPerInch / escp::kUnitsPerInch;
constexpr double kLineHeight = kPointsPerInch / escp::kLinesPerInch;
constexpr double kFormHeight = kLineHeight * escp::kLinesPerForm;
// A dot-matrix character is about 10 points high whatever its pitch; the baseline sits so the
// letters and their descenders fill the line's band.
constexpr double kCharacterHeight = 10.0;
constexpr double kBaselineBelowLineTop = 9.5;
constexpr double kSheetMargin = 18.0;  // a quarter inch, inside what office printers reach
// Used when forms were fed but no text was printed, which keeps the divisor in GridFor above zero
// for such paper.
constexpr double kEmptyPaperWidth = kPointsPerInch;

struct Sheet {
  double width, height;
};
constexpr Sheet kLetter{612.0, 792.0};
constexpr Sheet kA4{595.28, 841.89};

// The label cell of one form: the strip's page, or one cell of a sheet.
struct Cell {
  double left;   // paper position (points) drawn at the cell's left side
  double width;
};

// The strip starts at paper position 0 and so keeps the left margin; the sheets start at the
// leftmost printed position, which drops it.
Cell LabelCell(const escp::PrintedPaper& paper, PageLayout layout) {
  if (paper.runs.empty()) return {0.0, kEmptyPaperWidth};
  if (layout == PageLayout::Strip) return {0.0, paper.right_edge * kPointsPerUnit};
  return {paper.left_edge * kPointsPerUnit,
          (paper.right_edge - paper.left_edge) * kPointsPerUnit};
}

Sheet SheetOf(PageLayout layout) { return layout == PageLayout::A4 ? kA4 : kLetter; }

struct Grid {
  int columns = 1, rows = 1;
};

// Counts the whole cells inside the sheet's margins. On Letter, 612 - 36 leaves 576 points across,
// so a cell 252 points wide goes in twice; 792 - 36 leaves 756 down, so forms of 144 points go in
// five times. A cell too wide still gets one column, because PrintedPaperPdf divides by the
// product.
Grid GridFor(const Cell& cell, PageLayout layout) {
  if (layout == PageLayout::Strip) return {};
  const Sheet sheet = SheetOf(layout);
  Grid grid;
  grid.columns = std::max(1, static_cast<int>((sheet.width - 2 * kSheetMargin) / cell.width));
  grid.rows = std::max(1, static_cast<int>((sheet.height - 2 * kSheetMargin) / kFormHeight));
  return grid;
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct FaceDeleter {
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using Face = std::unique_ptr<cairo_font_face_t, FaceDeleter>;

// The monospaced face, regular and bold, with the advance of one character per point of size.
class Typeface {
 public:
  explicit Typeface(cairo_font_weight_t weight)
      : face_(cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL, weight)) {
    cairo_matrix_t unit, identity;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // Metrics hinting would round the advance to whole units, which at a size of one point would
    // lose the fraction being measured.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face_.get(), &unit, &identity, options);
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(scaled, "M", &extents);
    // DrawRun divides by this, so a font that reports no width falls back to 0.6.
    advance_per_point_ = extents.x_advance > 0 ? extents.x_advance : 0.6;
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
  }
  cairo_font_face_t* face() const { return face_.get(); }
  double advance_per_point() const { return advance_per_point_; }

 private:
  Face face_;
  double advance_per_point_ = 0.6;
};

// Draws one run with its left edge at x and the line's top at y, each character at its own column.
void DrawRun(cairo_t* cr, const escp::TextRun& run, const Typeface& typeface, double x, double y) {
  // Blanks at the ends are not drawn, but leading ones still count as columns: after three blanks
  // of 7.2 points each, the text starts 21.6 points right of x.
  const size_t first = run.text.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const size_t last = run.text.find_last_not_of(' ');
  const std::string shown = run.text.substr(first, last - first + 1);
  const std::string utf8 = text::Cp437ToUtf8(shown);
  const double advance = run.advance * kPointsPerUnit;
  const double left = x + static_cast<double>(first) * advance;
  const double baseline = y + kBaselineBelowLineTop;

  cairo_set_font_face(cr, typeface.face());
  cairo_matrix_t size;
  // The width scale makes the font's own advance equal the pitch: 7.2 points over 0.6 gives 12,
  // while the height stays 10.
  cairo_matrix_init_scale(&size, advance / typeface.advance_per_point(), kCharacterHeight);
  cairo_set_font_matrix(cr, &size);
  // Borrowed from the context, so it is not destroyed here. It carries the font matrix and must be
  // fetched after that is set.
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(scaled, left, baseline, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &glyph_count,
                                       &clusters, &cluster_count, &flags) != CAIRO_STATUS_SUCCESS) {
    return;  // the surface's status reports it
  }
  // One glyph per character: put each exactly on its column, whatever the font's own advance.
  if (static_cast<size_t>(glyph_count) == shown.size()) {
    // The glyph count was compared with shown, not utf8, because one character can take several
    // UTF-8 bytes. When the counts differ, the font's own spacing stands.
    for (int index = 0; index < glyph_count; ++index) glyphs[index].x = left + index * advance;
  }
  // Passing the text and clusters with the glyphs lets the PDF map them back to characters for
  // search and copy.
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                         clusters, cluster_count, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

}  // namespace

std::optional<PageLayout> PageLayoutNamed(std::string_view name) {
  std::string lower(name);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "strip") return PageLayout::Strip;
  if (lower == "letter") return PageLayout::Letter;
  if (lower == "a4") return PageLayout::A4;
  return std::nullopt;
}

int LabelsPerPage(const escp::PrintedPaper& paper, PageLayout layout) {
  const Grid grid = GridFor(LabelCell(paper, layout), layout);
  return grid.columns * grid.rows;
}

PdfOutcome PrintedPaperPdf(const escp::PrintedPaper& paper, PageLayout layout,
                           std::string_view title) {
  PdfOutcome outcome;
  if (paper.forms == 0) {
    outcome.reason = "nothing to print: the stream moves no paper and prints nothing";
    return outcome;
  }
  const Cell cell = LabelCell(paper, layout);
  const Grid grid = GridFor(cell, layout);
  const int per_page = grid.columns * grid.rows;
  const Sheet page = layout == PageLayout::Strip ? Sheet{cell.width, kFormHeight} : SheetOf(layout);
  // The grid sits centred across the sheet, from its top margin down.
  const double grid_left = (page.width - grid.columns * cell.width) / 2;
  const double grid_top = layout == PageLayout::Strip ? 0.0 : kSheetMargin;

  // Declared before the surface so that it outlives it: cairo writes here until the surface is
  // finished.
  std::string document;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_pdf_surface_create_for_stream(AppendTo, &document, page.width, page.height));
  const std::string title_text(title);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  const Typeface regular(CAIRO_FONT_WEIGHT_NORMAL);
  const Typeface bold(CAIRO_FONT_WEIGHT_BOLD);

  // Moves forward only, across all sheets, so paper.runs must be ordered by form: a run whose form
  // has already been passed would keep every later run from being drawn.
  size_t next_run = 0;
  // Rounds up: 23 forms at 10 to a sheet give (23 + 9) / 10 = 3 sheets.
  const int pages = (paper.forms + per_page - 1) / per_page;
  for (int sheet = 0; sheet < pages; ++sheet) {
    for (int place = 0; place < per_page; ++place) {
      const int form = sheet * per_page + place;
      // Places run left to right, then down: counting from 0 with two columns, place 3 is column 1
      // of row 1.
      const double cell_left =
          layout == PageLayout::Strip ? 0.0 : grid_left + (place % grid.columns) * cell.width;
      const double cell_top = grid_top + (place / grid.columns) * kFormHeight;
      for (; next_run < paper.runs.size() && paper.runs[next_run].form == form; ++next_run) {
        const escp::TextRun& run = paper.runs[next_run];
        DrawRun(cr.get(), run, run.emphasized ? bold : regular,
                cell_left + run.x * kPointsPerUnit - cell.left, cell_top + run.line * kLineHeight);
      }
    }
    // Runs even when nothing was drawn, so a blank form on the strip keeps its page.
    cairo_show_page(cr.get());
  }
  // The context goes first; finishing the surface then writes the last of the document, so its
  // status and the string are read only afterwards.
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    outcome.reason = std::string("cannot draw the PDF: ") + cairo_status_to_string(status);
    return outcome;
  }
  outcome.ok = true;
  outcome.pdf = std::move(document);
  return outcome;
}

PdfOutcome StreamPdf(std::string_view stream, PageLayout layout, std::string_view title) {
  const escp::Interpretation interpretation = escp::InterpretStream(stream);
  if (!interpretation.ok) {
    PdfOutcome refused;
    refused.reason = interpretation.reason;
    return refused;
  }
  return PrintedPaperPdf(interpretation.paper, layout, title);
}

}  // namespace pdf
