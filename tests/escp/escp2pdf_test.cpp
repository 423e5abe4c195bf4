// Streams drawn as PDF pages, read back with poppler-utils, and the escp2pdf tool's files and
// failures.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "platform/pdf/printed_paper_pdf.h"
#include "tests/escp/pdf_reading.h"
#include "tests/support/scratch_folder.h"
#include "tools/escp2pdf/escp2pdf_command.h"

namespace {

// One form of 12 lines: a margin of 10 columns at 10 cpi (1 inch), "Form n" at 12 cpi on line 1
// and a condensed line of 60 characters on line 3 (the widest: 1 + 60 * 7/120 = 4.5 inches).
std::string NumberedForm(int n) {
  std::string form = "\x1bl\x0a\n\r\x1bM Form " + std::to_string(n) + "\x1bP\n\n\r\x1b\x0f";
  form += std::string(59, '-') + "|\x12";
  form += std::string(9, '\n') + "\r";
  return form;
}

// Nothing separates the forms but their own 12 feeds; a count of 0 gives the empty stream.
std::string Forms(int count) {
  std::string stream;
  for (int n = 1; n <= count; ++n) stream += NumberedForm(n);
  return stream;
}

// Runs the tool in this process with string streams in place of the standard ones. Both out and
// err are overwritten by each call, so a test can reuse them, and the result is the tool's exit
// status.
int Escp2pdf(const std::vector<std::string>& args, const std::string& input, std::string& out,
             std::string& err) {
  std::istringstream in(input);
  std::ostringstream out_stream, err_stream;
  const int status = escp2pdf::Run(args, in, out_stream, err_stream);
  out = out_stream.str();
  err = err_stream.str();
  return status;
}

TEST(StreamPdf, TheStripHasOnePageAFormAsWideAsMarginAndWidestLine) {
  test_support::ScratchFolder folder("escp-test");
  pdf::PdfOutcome document = pdf::StreamPdf(Forms(3), pdf::PageLayout::Strip, "three");
  ASSERT_TRUE(document.ok) << document.reason;
  folder.Write("strip.pdf", document.pdf);
  EXPECT_EQ(pdf_test::PagesOf(folder.File("strip.pdf")), 3);
  EXPECT_EQ(pdf_test::PageSizeOf(folder.File("strip.pdf")), "324 x 144");  // 4.5 by 2 inches
  int seen = 0;
  for (const pdf_test::PdfWord& word : pdf_test::WordsOf(folder.File("strip.pdf"))) {
    // The number and the row of dashes come back as words of their own, so only the titles are
    // measured.
    if (word.text.rfind("Form", 0) != 0) continue;
    // "Form" follows the blank at column 0 of 12 cpi, after the 1-inch margin; line 1 of 12.
    EXPECT_NEAR(word.x_min, 72 + 6, 0.5);
    EXPECT_GT(word.y_middle(), 12);
    EXPECT_LT(word.y_middle(), 24);
    ++seen;
  }
  // Without this count the test would pass on pages where no title was found at all.
  EXPECT_EQ(seen, 3);
}

TEST(StreamPdf, SheetsHoldTheFormsAsLabelsInColumnsAndRows) {
  struct Case {
    pdf::PageLayout layout;
    const char* size;
  };
  // By size alone, Letter takes 8.5 / 3.5 = 2 labels across and 11 / 2 = 5 down, and A4, slightly
  // narrower but taller, gives the same. Eleven forms are therefore one more than a sheet holds.
  const Case cases[] = {{pdf::PageLayout::Letter, "612 x 792"},
                        {pdf::PageLayout::A4, "595.28 x 841.89"}};
  for (const Case& c : cases) {
    test_support::ScratchFolder folder("escp-test");
    const escp::Interpretation paper = escp::InterpretStream(Forms(11));
    ASSERT_TRUE(paper.ok);
    // Labels 3.5 inches wide (the margin left out) and 2 high: 2 across, 5 down.
    EXPECT_EQ(pdf::LabelsPerPage(paper.paper, c.layout), 10);
    pdf::PdfOutcome document = pdf::PrintedPaperPdf(paper.paper, c.layout, "sheet");
    ASSERT_TRUE(document.ok) << document.reason;
    folder.Write("sheet.pdf", document.pdf);
    EXPECT_EQ(pdf_test::PagesOf(folder.File("sheet.pdf")), 2);
    EXPECT_EQ(pdf_test::PageSizeOf(folder.File("sheet.pdf")), c.size);
    std::map<std::string, pdf_test::PdfWord> numbers;  // "1" .. "11" after the word Form
    for (const pdf_test::PdfWord& word : pdf_test::WordsOf(folder.File("sheet.pdf"))) {
      if (std::isdigit(static_cast<unsigned char>(word.text[0]))) numbers[word.text] = word;
    }
    // This must stop the test before the lookups below: operator[] would add a missing number as
    // an empty word on page 0 at position 0.
    ASSERT_EQ(numbers.size(), 11u);
    // Label 2 beside label 1, label 3 under it, label 11 alone at the top of the second sheet.
    EXPECT_EQ(numbers["1"].page, 0);
    // The same text stands before both numbers, so the distance between them is the distance
    // between the labels: 3.5 * 72 = 252 points.
    EXPECT_NEAR(numbers["2"].x_min - numbers["1"].x_min, 3.5 * 72, 0.5);
    EXPECT_NEAR(numbers["2"].y_min, numbers["1"].y_min, 0.1);
    EXPECT_NEAR(numbers["3"].x_min, numbers["1"].x_min, 0.1);
    EXPECT_NEAR(numbers["3"].y_min - numbers["1"].y_min, 144, 0.1);
    EXPECT_EQ(numbers["10"].page, 0);
    EXPECT_EQ(numbers["11"].page, 1);
    EXPECT_NEAR(numbers["11"].y_min, numbers["1"].y_min, 0.1);
  }
}

TEST(StreamPdf, NothingToPrintIsRefused) {
  // The second stream is valid but only returns the head and resets the printer, so it must be
  // refused just like the empty one.
  for (const std::string& stream : {std::string(), std::string("\r\r\x1b@\r")}) {
    pdf::PdfOutcome document = pdf::StreamPdf(stream, pdf::PageLayout::Strip, "none");
    EXPECT_FALSE(document.ok);
    EXPECT_NE(document.reason.find("nothing to print"), std::string::npos) << document.reason;
  }
}

TEST(Escp2pdf, WritesTheFileAndReadsAndWritesTheStandardStreams) {
  test_support::ScratchFolder folder("escp-test");
  folder.Write("labels.prn", Forms(2));
  std::string out, err;
  // No page option is given here: two forms giving two pages shows that the strip is the default,
  // since a sheet would hold both.
  ASSERT_EQ(Escp2pdf({folder.File("labels.prn"), folder.File("labels.pdf")}, "", out, err), 0)
      << err;
  EXPECT_EQ(pdf_test::PagesOf(folder.File("labels.pdf")), 2);
  EXPECT_FALSE(folder.Exists("labels.pdf.partial"));

  // A dash stands for standard input as the first name and for standard output as the second.
  // Three forms fit on one A4 sheet, hence the single page below.
  ASSERT_EQ(Escp2pdf({"--page=a4", "-", "-"}, Forms(3), out, err), 0) << err;
  EXPECT_EQ(out.rfind("%PDF-", 0), 0u);
  folder.Write("piped.pdf", out);
  EXPECT_EQ(pdf_test::PagesOf(folder.File("piped.pdf")), 1);
  EXPECT_EQ(pdf_test::PageSizeOf(folder.File("piped.pdf")), "595.28 x 841.89");
}

TEST(Escp2pdf, AStreamItCannotReadLeavesTheOldFileAndSaysWhy) {
  test_support::ScratchFolder folder("escp-test");
  folder.Write("labels.pdf", "the PDF of yesterday");
  // The literal is split after \x1b because 4 is a hex digit and would otherwise be read as part
  // of the escape. The form before it is valid, so the failure comes in the middle of the stream.
  folder.Write("bad.prn", NumberedForm(1) + "\x1b" "4" + NumberedForm(2));
  std::string out, err;
  EXPECT_EQ(Escp2pdf({folder.File("bad.prn"), folder.File("labels.pdf")}, "", out, err), 1);
  // The offset counts from 0 and names the command byte: ESC stands at the size of the first form,
  // and the 4 one byte later.
  const size_t offset = NumberedForm(1).size() + 1;
  EXPECT_NE(err.find("unknown command ESC byte 52 ('4') at offset " + std::to_string(offset)),
            std::string::npos)
      << err;
  EXPECT_EQ(folder.Read("labels.pdf"), "the PDF of yesterday");
  EXPECT_FALSE(folder.Exists("labels.pdf.partial"));
}

TEST(Escp2pdf, WrongArgumentsAndMissingFiles) {
  test_support::ScratchFolder folder("escp-test");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 2 means the arguments were wrong, status 1 that a file could not be read or written.
  const Case cases[] = {
      {{}, 2, "usage: escp2pdf"},
      {{"only-one"}, 2, "usage: escp2pdf"},
      {{"--page=legal", "a", "b"}, 2, "unknown page legal"},
      {{"--colour", "a", "b"}, 2, "unknown option --colour"},
      {{folder.File("missing.prn"), folder.File("out.pdf")}, 1, "cannot read"},
      {{"-", folder.File("no-such-folder/out.pdf")}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    // The form on standard input matters to the last case, which reads it and so fails only when
    // it comes to writing.
    EXPECT_EQ(Escp2pdf(c.args, Forms(1), out, err), c.status) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_FALSE(folder.Exists("out.pdf"));
}

}  // namespace
