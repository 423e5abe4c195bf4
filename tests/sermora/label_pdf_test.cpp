// Labels printed as PDF: every text at the column and line its byte stream puts it on, in the
// pitch the stream asks for, the church line in a bold face; all copies of one print in one
// document, and through the print service one job.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dates/dates.h"
#include "platform/dos/environment.h"
#include "platform/dos/printer.h"
#include "platform/text/code_page_437.h"
#include "sermora/label_bytes.h"
#include "sermora/label_printer.h"
#include "sermora_folder.h"
#include "tests/escp/pdf_reading.h"

namespace sermora {
namespace {

// Where the label's lines stand in the block, and how the printer reads them: the column after
// the left margin (11 columns of 10 cpi) where the field begins, the line of the label and the
// width of one character in 1/120 inch (12 cpi 10, condensed 10 cpi 7).
struct LabelLine {
  const char* what;
  size_t offset, width;
  int column, line, advance;
  bool emphasized;
};
constexpr LabelLine kLabelLines[] = {
    {"title", 8, 42, 1, 1, 10, false},     {"speaker", 57, 62, 1, 2, 7, false},
    {"set word", 130, 3, 4, 4, 10, false}, {"set numbers", 164, 5, 38, 4, 10, false},
    {"church", 181, 42, 1, 8, 10, true},
};
// The margin is counted in columns of 10 cpi, 12 units of 1/120 inch each, whatever pitch the text
// then uses. A unit is 72 / 120 = 0.6 points, so the margin is 79.2 points.
constexpr double kMarginPoints = 11 * 12 * 0.6;
constexpr double kPointsPerUnit = 0.6;
constexpr double kLinePoints = 12;

struct ExpectedWord {
  int page;
  int line;
  double x;
  std::string text;
};

// The words of each copy read from the bytes of the stream itself.
std::vector<ExpectedWord> WordsTheStreamPrints(const std::string& copy, int copies) {
  std::vector<ExpectedWord> words;
  for (int page = 0; page < copies; ++page) {
    for (const LabelLine& line : kLabelLines) {
      const std::string field = copy.substr(2 + line.offset, line.width);
      for (size_t at = field.find_first_not_of(' '); at != std::string::npos;) {
        const size_t end = std::min(field.find(' ', at), field.size());
        const int column = line.column + static_cast<int>(at);
        words.push_back({page, line.line, kMarginPoints + column * line.advance * kPointsPerUnit,
                         text::Cp437ToUtf8(field.substr(at, end - at))});
        at = field.find_first_not_of(' ', end);
      }
    }
  }
  return words;
}

LabelFields Label(const char* title, const char* speaker, int32_t date, const char* time,
                  const char* set_number, const char* set_total, const char* church) {
  LabelFields fields;
  fields.title = title;
  fields.speaker = speaker;
  fields.date = date;
  fields.time = time;
  fields.set_number = set_number;
  fields.set_total = set_total;
  fields.church = church;
  return fields;
}

class LabelPdf : public ::testing::Test {
 protected:
  LabelPdf() {
    environment.Set("PATH", folder.File("bin") + ":/usr/bin:/bin");
    std::filesystem::create_directories(folder.File("bin"));
  }
  // A stand-in lp that keeps each job's arguments (one line a job) and its document.
  void InstallQueue() {
    const std::string script = folder.File("bin/lp");
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> " << folder.File("lp-jobs")
                          << "\nn=$(wc -l < " << folder.File("lp-jobs") << ")\ncat > "
                          << folder.File("job") << "-$n.pdf\n";
    chmod(script.c_str(), 0755);
    // A queue whose paper cannot be told, so the system's own lpoptions is never asked.
    const std::string options = folder.File("bin/lpoptions");
    std::ofstream(options) << "#!/bin/sh\nexit 1\n";
    chmod(options.c_str(), 0755);
  }
  sermora_test::WorkingFolder folder;
  dos::TestEnvironment environment;
};

TEST_F(LabelPdf, EachTextStandsWhereTheByteStreamPutsIt) {
  const LabelFields labels[] = {
      Label("Easter Sunrise", "Jones", dates::DayNumber(1, 5, 1993), "7:00pm", "1", "2",
            "First Baptist Church of Springfield"),
      Label("Harvest Praise", "Dr. A. Smith", dates::DayNumber(12, 25, 1994), "10:30am", "12", "14",
            "Grace Chapel"),
      Label("The Sermon on the Mount, Part Three", "", 0, "", "3", "", "St. Mary's"),
      Label("Caf\x82 No\x89l \xab Hymns", "M\x81ller", dates::DayNumber(6, 30, 2026), "", "", "",
            "Iglesia Pe\xa4"
            "a"),
      // Control bytes another station or an import may have stored print as marks, never as
      // commands: each stands where a character would.
      Label("Bell\x07 Tab\x09 Feed\x0c\x0a\x0d \x15 4 \x1b"
            "E Del\x7f",
            "Sp\x1b"
            "@",
            dates::DayNumber(3, 1, 1998), "7:00\x0c", "\x1b", "\x12", "Chapel"),
  };
  for (const LabelFields& fields : labels) {
    SCOPED_TRACE(fields.title);
    environment.Set("PRN", "pdf:" + folder.File("labels.pdf"));
    ASSERT_EQ(SendLabels(2, fields, environment), 2);
    const std::string pdf = folder.File("labels.pdf");

    std::vector<ExpectedWord> expected = WordsTheStreamPrints(LabelCopy(fields), 2);
    std::vector<pdf_test::PdfWord> printed = pdf_test::WordsOf(pdf);
    ASSERT_EQ(printed.size(), expected.size());
    const auto order = [](auto& list, auto page, auto line, auto x) {
      std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        return std::make_tuple(page(a), line(a), x(a)) < std::make_tuple(page(b), line(b), x(b));
      });
    };
    const auto printed_line = [](const pdf_test::PdfWord& w) {
      return static_cast<int>(std::floor(w.y_middle() / kLinePoints));
    };
    order(
        expected, [](const ExpectedWord& w) { return w.page; },
        [](const ExpectedWord& w) { return w.line; }, [](const ExpectedWord& w) { return w.x; });
    order(
        printed, [](const pdf_test::PdfWord& w) { return w.page; }, printed_line,
        [](const pdf_test::PdfWord& w) { return w.x_min; });
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(printed[i].text, expected[i].text);
      EXPECT_EQ(printed[i].page, expected[i].page) << expected[i].text;
      EXPECT_EQ(printed_line(printed[i]), expected[i].line) << expected[i].text;
      EXPECT_NEAR(printed[i].x_min, expected[i].x, 0.5) << expected[i].text;
    }

    // The church line alone is bold, and its face is a bold font of the document.
    const std::string church = fields.church.substr(0, fields.church.find_last_not_of(' ') + 1);
    for (const pdf_test::StyledText& line : pdf_test::StyledTextsOf(pdf)) {
      const bool is_church = line.text == text::Cp437ToUtf8(church);
      EXPECT_EQ(line.bold, is_church) << line.text;
    }
    const std::vector<std::string> fonts = pdf_test::FontNamesOf(pdf);
    EXPECT_EQ(fonts.size(), 2u);
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(),
                            [](const std::string& name) {
                              return name.size() > 5 && name.ends_with("-Bold");
                            }),
              1);
  }
}

TEST_F(LabelPdf, ThreeCopiesAreOneDocumentOfThreePages) {
  environment.Set("PRN", "pdf:" + folder.File("labels.pdf"));
  const LabelFields fields = Label("Easter Sunrise", "Jones", dates::DayNumber(1, 5, 1993),
                                   "7:00pm", "1", "2", "Grace Chapel");
  EXPECT_EQ(SendLabels(3, fields, environment), 3);
  EXPECT_EQ(pdf_test::PagesOf(folder.File("labels.pdf")), 3);
  // The next print replaces the document: it holds that print's copies only.
  EXPECT_EQ(SendLabels(1, fields, environment), 1);
  EXPECT_EQ(pdf_test::PagesOf(folder.File("labels.pdf")), 1);
  EXPECT_EQ(
      std::filesystem::directory_iterator(folder.path()) == std::filesystem::directory_iterator(),
      false);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find("labels.pdf."), std::string::npos)
        << "no partial document is left behind: " << entry.path();
  }
}

TEST_F(LabelPdf, ThroughThePrintServiceOnePrintIsOneJob) {
  struct Case {
    const char* prn;
    const char* arguments;
    int pages;
    const char* page_size;
  };
  // Without a sheet each label is a page of its own, 144 points high for 12 lines of 12 points.
  // Three labels take 432 points, which fit on one a4 or letter sheet, so those cases give one
  // page. No name after the colon means no -d argument.
  const Case cases[] = {
      {"lp:", "-t Cassette labels", 3, "348 x 144"},
      {"lp:Office_Laser", "-d Office_Laser -t Cassette labels", 3, "348 x 144"},
      {"lp+a4:Office_Laser", "-d Office_Laser -t Cassette labels", 1, "595.28 x 841.89"},
      {"lp+letter:", "-t Cassette labels", 1, "612 x 792"},
  };
  const LabelFields fields = Label("Easter Sunrise", "Jones", dates::DayNumber(1, 5, 1993),
                                   "7:00pm", "1", "2", "First Baptist Church of Springfield");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prn);
    // Starting the record afresh makes each case job 1 again, and the single line expected below
    // shows that three copies went out as one job.
    std::filesystem::remove(folder.File("lp-jobs"));
    InstallQueue();
    environment.Set("PRN", c.prn);
    EXPECT_EQ(SendLabels(3, fields, environment), 3);
    EXPECT_EQ(folder.Read("lp-jobs"), std::string(c.arguments) + "\n");
    EXPECT_EQ(pdf_test::PagesOf(folder.File("job-1.pdf")), c.pages);
    EXPECT_EQ(pdf_test::PageSizeOf(folder.File("job-1.pdf")), c.page_size);
    EXPECT_EQ(pdf_test::WordsOf(folder.File("job-1.pdf")).front().text, "Easter");
  }
}

// lp: without a sheet asks the queue's default paper (a stand-in lpoptions reports it): on
// letter or A4 the labels go on sheets of that paper, sent with that media and no scaling, so
// the service prints them at their true size instead of fitting a strip page into the sheet.
TEST_F(LabelPdf, ThroughThePrintServiceTheQueuesPaperChoosesTheSheet) {
  struct Case {
    const char* prn;
    const char* paper;  // what lpoptions -l says; nullptr: it fails
    const char* asked;  // lpoptions' arguments; "" not run
    const char* arguments;
    const char* page_size;
  };
  const Case cases[] = {
      {"lp:Office_Laser", "PageSize/Media Size: Letter *A4 Legal\nDuplex/2-Sided: *None",
       "-p Office_Laser -l", "-d Office_Laser -t Cassette labels -o media=A4 -o print-scaling=none",
       "595.28 x 841.89"},
      {"lp:", "Resolution/Output: *600dpi\nPageSize/Page Size: *Letter.Fullbleed A4", "-l",
       "-t Cassette labels -o media=Letter -o print-scaling=none", "612 x 792"},
      {"lp:Front", "media/Media: iso_a4_210x297mm *na_letter_8.5x11in", "-p Front -l",
       "-d Front -t Cassette labels -o media=Letter -o print-scaling=none", "612 x 792"},
      // A label printer's own paper, or a paper that cannot be told: the strip pages as before.
      {"lp:Labels", "PageSize/Media Size: *w144h288 Letter", "-p Labels -l",
       "-d Labels -t Cassette labels", "348 x 144"},
      {"lp:Gone", nullptr, "-p Gone -l", "-d Gone -t Cassette labels", "348 x 144"},
      // A sheet or the strip named in PRN is used as named; the queue is not asked.
      {"lp+strip:Office_Laser", "PageSize/Media Size: *A4", "",
       "-d Office_Laser -t Cassette labels", "348 x 144"},
      {"lp+letter:Office_Laser", "PageSize/Media Size: *A4", "",
       "-d Office_Laser -t Cassette labels", "612 x 792"},
  };
  const LabelFields fields = Label("Easter Sunrise", "Jones", dates::DayNumber(1, 5, 1993),
                                   "7:00pm", "1", "2", "Grace Chapel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prn);
    std::filesystem::remove(folder.File("lp-jobs"));
    std::filesystem::remove(folder.File("lpoptions-asked"));
    InstallQueue();
    const std::string script = folder.File("bin/lpoptions");
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" > " << folder.File("lpoptions-asked") << "\n"
                          << (c.paper
                                  ? "printf '" + std::string(c.paper) + "\\n'\n"
                                  : std::string("echo 'lpoptions: Unknown printer' >&2\nexit 1\n"));
    chmod(script.c_str(), 0755);
    environment.Set("PRN", c.prn);
    EXPECT_EQ(SendLabels(3, fields, environment), 3);
    EXPECT_EQ(folder.Exists("lpoptions-asked") ? folder.Read("lpoptions-asked") : std::string(),
              *c.asked ? std::string(c.asked) + "\n" : std::string());
    EXPECT_EQ(folder.Read("lp-jobs"), std::string(c.arguments) + "\n");
    EXPECT_EQ(pdf_test::PageSizeOf(folder.File("job-1.pdf")), c.page_size);
    const bool strip = std::string(c.page_size) == "348 x 144";
    EXPECT_EQ(pdf_test::PagesOf(folder.File("job-1.pdf")), strip ? 3 : 1);
    EXPECT_EQ(pdf_test::WordsOf(folder.File("job-1.pdf")).front().text, "Easter");
  }
}

TEST_F(LabelPdf, APdfSettingThatCannotWorkSaysWhyAndPrintsNothing) {
  struct Case {
    const char* prn;
    const char* says;
  };
  const Case cases[] = {
      {"pdf:", "No file after pdf: in PRN"},
      {"pdf+legal:labels.pdf", "no sheet called legal (letter or a4)"},
      {"pdf:/no-such-folder/labels.pdf", "Cannot write PDF file /no-such-folder/labels.pdf"},
      {"lp:office", "No print queue (lp) to send the PDF to"},
  };
  for (const Case& c : cases) {
    environment.Set("PRN", c.prn);
    environment.Set("PATH", folder.File("bin"));  // no lp there
    // Each round has its own list, and the handler is set again to write to it. Answering Fail
    // gives up the print, so no copy is counted.
    std::vector<std::string> asked;
    dos::SetPrinterErrorHandler([&asked](const std::string& message) {
      asked.push_back(message);
      return dos::PrinterErrorChoice::Fail;
    });
    EXPECT_EQ(SendLabels(3, Label("Easter", "", 0, "", "", "", ""), environment), 0) << c.prn;
    ASSERT_EQ(asked.size(), 1u) << c.prn << ": one print, one question";
    EXPECT_NE(asked[0].find(c.says), std::string::npos) << asked[0];
  }
  dos::SetPrinterErrorHandler(nullptr);
}

}  // namespace
}  // namespace sermora
