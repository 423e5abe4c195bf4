// The record-file tool run as its users run it: create from a declaration, import, export,
// verify a damaged file, rebuild it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/store/record_file.h"
#include "tests/recfile/tool_fixture.h"
#include "tools/recfile/commands.h"
#include "tools/recfile/csv.h"

namespace {

using namespace recfile_test;

// Runs the record-file tool's commands in process on files in the test's folder and checks three
// things: the exit status, the text said, and the bytes left on disk. A test writes a CSV, runs
// import or another command, then compares the result with an export or with a StoreFiles snapshot
// taken before. ToolTest starts from a tape file plus a category file, so category checks have
// something to look in. Statuses keep one meaning throughout: 0 done, 1 refused rows or faults
// found, 2 a command that could not be carried out. The last test leaves files aside and checks
// the CSV writer and reader against each other.
constexpr const char* kTapeHeader = "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\r\n";

// The tape file of TapeFileTest and a category file holding Easter and Youth.
class ToolTest : public TapeFileTest {
 protected:
  void SetUp() override {
    // An ASSERT that fails in the base SetUp returns from that function alone, so the check after
    // this call is what keeps a half-made fixture from being used.
    TapeFileTest::SetUp();
    if (HasFatalFailure()) return;
    MakeCategoryFile("CATEGORY\nEaster\nYouth\n");
  }
  // Every file of the folder but the CSV and declaration texts, byte for byte.
  std::map<std::string, std::string> StoreFiles() const {
    // The map is keyed by file name, so comparing two snapshots also catches a file that appeared
    // or went away, such as a leftover journal, besides changed bytes. Texts ending in .csv or
    // .decl are skipped, which lets a test write its inputs between two snapshots without
    // upsetting the comparison.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      if (name.ends_with(".csv") || name.ends_with(".decl")) continue;
      files[name] = Read(name);
    }
    return files;
  }
  // Exports in DATEK1 order, so expected texts list tapes by date and not by the order they were
  // imported. Extra options go at the end of the arguments. The status is checked with EXPECT
  // because ASSERT needs a function that returns void.
  std::string ExportTapes(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"export", data_, "--key", "DATEK1"};
    args.insert(args.end(), more.begin(), more.end());
    Outcome exported = Recfile(args);
    EXPECT_EQ(exported.status, 0) << exported.err;
    return exported.out;
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each refused import names every bad row with its place, writes nothing at all (every store
// file keeps its bytes), and with --skip-bad adds exactly the good rows.
TEST_F(ToolTest, ImportRefusesBadRowsAndLeavesTheFileAsItWas) {
  // One good tape goes in first, so that "unchanged" below means that an existing record and its
  // key entries survived, not merely that an empty file stayed empty.
  Write("seed.csv", std::string(kTapeHeader) + "1993-01-05,7:00pm,Jones,Watch Night,Youth,,\r\n");
  ASSERT_EQ(Recfile({"import", data_, File("seed.csv")}).status, 0);

  // One faulty CSV and what the tool must say about it. Each refused row has exactly one entry in
  // messages, because the number of entries is also the expected count of refused rows.
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> messages;
    int good_rows;  // what --skip-bad adds
  };
  // A std::string copy, since a const char* cannot be joined to a literal with +.
  const std::string header = kTapeHeader;
  const Case cases[] = {
      {"dates the programs cannot show, and bare numbers (a spreadsheet's date serials)",
       header + "-5,,A,,Youth,,\r\n33973,,B,,Youth,,\r\n2030-02-29,,C,,Youth,,\r\n"
                "0,,D,,Youth,,\r\nsoon,,E,,Youth,,\r\n1993-01-06,,F,,Youth,,\r\n",
       {"line 2, column 1: DATE: '-5' is a number, not a date",
        "line 3, column 1: DATE: '33973' is a number, not a date",
        "line 4, column 1: DATE: 2030-02-29", "line 5, column 1: DATE: '0' is a number",
        "line 6, column 1: DATE: 'soon' is not a date"},
       1},
      {"a category that does not exist, a blank one, an all-blank row",
       header + "1993-01-06,,A,,Choir,,\r\n1993-01-06,,B,,,,\r\n,,,,,,\r\n  , ,,,,,\r\n"
                "1993-01-06,,C,,youth,,\r\n",
       {"line 2: the category 'Choir' is not in", "line 3: CATEGORY is blank",
        "line 4: every value is blank", "line 5: every value is blank"},
       1},
      {"a stray quote in an unquoted field does not swallow the rows after it",
       header + "1993-01-06,1,Speaker A,5\" x,Easter,,\r\n1993-01-07,2,B,Two,Easter,,\r\n"
                "1993-01-08,3,C,Three,Easter,,\r\n",
       {"line 2, column 25: a quote inside a field that does not start with one"},
       2},
      {"text after a closing quote, and a quote never closed",
       header + "1993-01-06,,\"A\"x,,Easter,,\r\n1993-01-07,,B,,Easter,,\r\n"
                "1993-01-08,,\"C,,Easter,,\r\n",
       {"line 2, column 16: text after the closing quote",
        "line 4, column 13: a quoted field is not closed"},
       1},
      {"quoted line breaks keep the line numbers of the rows after them",
       header + "1993-01-06,,\"A\r\nB\",,Easter,,\r\n\"1993-01-07\",,\"x, \"\"y\"\"\",\"one\r\ntwo"
                "\",Easter,,\r\n1993-01-08,,\"Z\",,Easter,,\r\n1993-01-09,,too long for the "
                "twenty-five,,Easter,,\r\n",
       {"line 2, column 15: SPEAKER: a line break", "line 4, column 30: TITLE: a line break",
        "line 7, column 13: SPEAKER: text longer than 25 characters"},
       1},
      {"a row with too few or too many values",
       header + "1993-01-06,,A,,Easter\r\n1993-01-06,,A,,Easter,,,\r\n1993-01-07,,B,,Easter,,\r\n",
       {"line 2: 5 values for 7 columns", "line 3: 8 values for 7 columns"},
       1},
      {"a character code page 437 cannot hold, at its place",
       "DATE,SPEAKER,CATEGORY\r\n1993-01-06,Jos\xC3\xA9 \xE2\x82\xAC,Easter\r\n"
       "1993-01-07,\xE4\xB8\xAD,Easter\r\n1993-01-08,\xFF,Easter\r\n1993-01-09,Ok,Easter\r\n",
       {"line 2, column 17: SPEAKER: the text has a character the PC character set (code page 437) "
        "cannot hold ('\xE2\x82\xAC', U+20AC)",
        "line 3, column 12: SPEAKER", "line 4, column 12: SPEAKER: the text is not UTF-8"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("in.csv", c.csv);
    // Taken anew for each case, because the reset at the end of the previous round rewrites the
    // store files, and their bytes need not match those of an earlier round.
    const auto before = StoreFiles();
    Outcome refused = Recfile({"import", data_, File("in.csv")});
    EXPECT_EQ(refused.status, 1);
    for (const std::string& message : c.messages) {
      // The path and the place are searched for as one string, so a message that names the right
      // line but the wrong file fails.
      EXPECT_TRUE(Has(refused.err, File("in.csv") + " " + message)) << message << "\n"
                                                                    << refused.err;
    }
    EXPECT_TRUE(Has(refused.err, "nothing imported")) << refused.err;
    EXPECT_EQ(StoreFiles(), before) << "a refused import changed the files";

    // The import was refused, so this export still holds just the seed tape; it becomes reset.csv,
    // from which the file is loaded again after the good rows have been added.
    const std::string tapes = ExportTapes();
    // The option stands before the command here and after it in other tests; both orders must
    // work.
    Outcome skipped = Recfile({"--skip-bad", "import", data_, File("in.csv")});
    // Status 1 although good rows were added: a script can still tell that some rows were left
    // behind.
    EXPECT_EQ(skipped.status, 1) << skipped.err;
    EXPECT_TRUE(Has(skipped.out, std::to_string(c.good_rows) +
                                     (c.good_rows == 1 ? " row" : " rows") + " added, " +
                                     std::to_string(c.messages.size()) + " refused"))
        << skipped.out << skipped.err;
    EXPECT_EQ(Recfile({"verify", data_}).status, 0);
    // Take the added rows out again for the next case.
    Write("reset.csv", tapes);
    // ASSERT, because a failed reset would leave this case's tapes in the file and make every
    // later case report misleading differences.
    ASSERT_EQ(Recfile({"import", "--replace", data_, File("reset.csv")}).status, 0);
  }
}

// A fault in the header stops the import before any row counts. Names are compared without regard
// to case, so in "DATE,TITLE,date" the third name repeats the first, and its place is column 12:
// five characters for "DATE,", six for "TITLE,", then the name.
TEST_F(ToolTest, HeaderFaultsAreRefusedWithTheirColumn) {
  struct Case {
    std::string header;
    std::string message;
  };
  const Case cases[] = {
      {"DATE,TITLE,date", "line 1, column 12: the column DATE is given twice (also column 1)"},
      {"DATE,SUBJECT", "line 1, column 6: " + data_ + " has no field 'SUBJECT'"},
      {"DATE,\"TI\"TLE", "line 1, column 10: text after the closing quote"},
  };
  for (const Case& c : cases) {
    Write("in.csv", c.header + "\r\n1993-01-06,x\r\n");
    const auto before = StoreFiles();
    // The rows here carry no category. With --force the category check is out of the way, so the
    // header is left as the reason for the refusal.
    Outcome import = Recfile({"import", data_, File("in.csv"), "--force"});
    EXPECT_EQ(import.status, 1) << c.header;
    EXPECT_TRUE(Has(import.err, c.message)) << import.err;
    EXPECT_EQ(StoreFiles(), before);
  }
}

// What spreadsheet programs write: a byte order mark, CRLF, field names in any case, with or
// without the prefix, dates as ISO 8601; and day numbers with --raw.
TEST_F(ToolTest, ImportReadsWhatSpreadsheetsWriteAndDatesBothWays) {
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit
  // after it: joined to "date", \xBF would go on into "da". The rows also mix the forms to be
  // accepted: blanks around a date, blanks around a text, doubled quotes, and an empty date.
  Write("in.csv",
        "\xEF\xBB\xBF"
        "date,Tap:Time,TAP.speaker,Title,category\r\n"
        "1993-01-05,7:00pm,Jones,\"Grace, and peace\",easter\r\n"
        "1993-01-06,9:00am, Smith ,\"He said \"\"come\"\"\",Youth\r\n"
        " 1801-01-01 ,,,First,Youth\r\n"
        "2099-12-31,,,Last,Youth\r\n"
        ",,,No date,Youth\r\n");
  Outcome import = Recfile({"import", data_, File("in.csv")});
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_TRUE(Has(import.out, "5 rows added, 0 refused")) << import.out;
  // The tape without a date comes first because a blank date is stored as 0, the lowest key.
  // Blanks around a date are dropped, but " Smith " keeps its leading blank and loses the trailing
  // one; the export then quotes it so that the leading blank survives another import.
  EXPECT_EQ(ExportTapes(), std::string(kTapeHeader) +
                               ",,,No date,Youth,,\r\n"
                               "1801-01-01,,,First,Youth,,\r\n"
                               "1993-01-05,7:00pm,Jones,\"Grace, and peace\",easter,,\r\n"
                               "1993-01-06,9:00am,\" Smith\",\"He said \"\"come\"\"\",Youth,,\r\n"
                               "2099-12-31,,,Last,Youth,,\r\n");
  // The raw numbers tie the two forms together: 1801-01-01 is day 4, 1993-01-05 is 70135 and the
  // next day 70136, and 2099-12-31 is 109211. A blank date shows as 0 here, where the ISO form
  // leaves the field empty.
  EXPECT_EQ(ExportTapes({"--raw"}),
            std::string(kTapeHeader) +
                "0,,,No date,Youth,,\r\n"
                "4,,,First,Youth,,\r\n"
                "70135,7:00pm,Jones,\"Grace, and peace\",easter,,\r\n"
                "70136,9:00am,\" Smith\",\"He said \"\"come\"\"\",Youth,,\r\n"
                "109211,,,Last,Youth,,\r\n");
  // With --raw day numbers import as well as ISO dates: the raw export loads back to the same
  // records.
  Write("raw.csv", ExportTapes({"--raw"}));
  // Kept before the file is replaced, so the comparison is between the records before and after
  // the raw round trip.
  const std::string iso = ExportTapes();
  ASSERT_EQ(Recfile({"import", data_, File("raw.csv"), "--replace", "--raw"}).status, 0);
  EXPECT_EQ(ExportTapes(), iso);
}

// A spreadsheet that saves its date cells unformatted writes their serial numbers (33973 for
// 4 January 1993), which as day numbers would be other dates (1894-01-02): a bare number is
// taken only with --raw, and the range still holds there.
TEST_F(ToolTest, ABareNumberIsADayNumberOnlyWithRaw) {
  Write("serial.csv", "DATE,TITLE,CATEGORY\r\n1993-01-05,Dated,Youth\r\n33973,Serial,Youth\r\n");
  // The file has a good row ahead of the bad one. Equal snapshots show that the good row was held
  // back too.
  const auto before = StoreFiles();
  Outcome refused = Recfile({"import", data_, File("serial.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.err, File("serial.csv") +
                                   " line 3, column 1: DATE: '33973' is a number, not a date; "
                                   "write dates as 1993-01-05"))
      << refused.err;
  EXPECT_TRUE(Has(refused.err, "import day numbers with --raw")) << refused.err;
  EXPECT_EQ(StoreFiles(), before);

  // The numbers sit on the edges of the range: 4 to 109211 are dates, so 3 and 109212 are each one
  // step outside. 0 is outside too but stands for no date, so it is taken. An ISO date is mixed in
  // because --raw adds day numbers without giving up ISO dates.
  Write("raw.csv",
        "DATE,TITLE,CATEGORY\r\n1993-01-05,Dated,Youth\r\n33973,Serial,Youth\r\n"
        "-5,Negative,Youth\r\n3,Before,Youth\r\n109212,After,Youth\r\n"
        "0,None,Youth\r\n");
  Outcome raw = Recfile({"import", data_, File("raw.csv"), "--raw", "--skip-bad"});
  EXPECT_EQ(raw.status, 1);
  for (const char* message : {"line 4, column 1: DATE: day number -5 is not a date",
                              "line 5, column 1: DATE: day number 3 is not a date",
                              "line 6, column 1: DATE: day number 109212 is not a date"}) {
    EXPECT_TRUE(Has(raw.err, message)) << message << "\n" << raw.err;
  }
  // Three of the six rows were refused. The others come out by date: 0 first, then 33973, which as
  // a day number is 2 January 1894, then the ISO date.
  EXPECT_EQ(ExportTapes(), std::string(kTapeHeader) +
                               ",,,None,Youth,,\r\n1894-01-02,,,Serial,Youth,,\r\n"
                               "1993-01-05,,,Dated,Youth,,\r\n");
}

// What spreadsheets save where the comma is the decimal mark: semicolons or tabs between the
// values. --separator reads them; without it the header's names say what is wrong.
TEST_F(ToolTest, SemicolonAndTabSeparatedFilesNeedTheSeparator) {
  // The character between the values, and the words in which the tool must name it and the option
  // to use.
  struct Case {
    std::string separator, hint;
  };
  for (const Case& c : {Case{";", "separated by ';': such a file needs --separator ';'"},
                        Case{"\t", "separated by tabs: such a file needs --separator tab"}}) {
    SCOPED_TRACE(c.separator);
    const std::string s = c.separator;
    // The quoted title holds the semicolon, a comma and doubled quotes at once, so splitting on
    // the separator has to respect quotes, and a comma must count as plain text. The second row
    // names a category that is not in the category file.
    Write("in.csv", "DATE" + s + "TIME" + s + "SPEAKER" + s + "TITLE" + s + "CATEGORY\r\n" +
                        "1993-01-05" + s + "7:00pm" + s + "Jones" + s +
                        "\"Grace; \"\"peace\"\", 1,5\"" + s + "Youth\r\n" + "1993-01-06" + s + s +
                        s + "Day" + s + "Nowhere\r\n");
    const auto before = StoreFiles();
    Outcome plain = Recfile({"import", data_, File("in.csv")});
    // Read with commas, the whole header is one long name. The tool is expected to recognise that
    // and point to --separator instead of just saying that the field is unknown.
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(Has(plain.err, File("in.csv") + ": the names of the header are " + c.hint))
        << plain.err;
    EXPECT_TRUE(Has(plain.err, "nothing imported")) << plain.err;
    EXPECT_EQ(StoreFiles(), before);

    // The bad row is named at its place, and the good one goes in whole.
    const std::string option = s == "\t" ? "tab" : s;
    // A tab is asked for by the word "tab", a semicolon by the character itself, hence the
    // translated option.
    Outcome read = Recfile({"import", data_, File("in.csv"), "--separator", option, "--skip-bad"});
    EXPECT_EQ(read.status, 1) << read.err;
    EXPECT_TRUE(Has(read.err, File("in.csv") + " line 3: the category 'Nowhere' is not in"))
        << read.err;
    // The export is written with commas whatever the input used. The title is quoted in it because
    // of its commas and quotes.
    EXPECT_EQ(ExportTapes(),
              std::string(kTapeHeader) +
                  "1993-01-05,7:00pm,Jones,\"Grace; \"\"peace\"\", 1,5\",Youth,,\r\n");
    // A CSV with a header and no rows, loaded with --replace, empties the tape file, so the second
    // separator starts from nothing.
    Write("reset.csv", kTapeHeader);
    ASSERT_EQ(Recfile({"import", data_, File("reset.csv"), "--replace"}).status, 0);
  }
}

// A line longer than any record can be is refused with its place. One that does not even end
// within what the import reads at a time (a runaway line, a file of zero bytes) stops the
// reading there, and nothing is imported even with --skip-bad.
TEST_F(ToolTest, ALineLongerThanAnyRecordIsRefusedWithItsPlace) {
  const std::string header = kTapeHeader;
  const std::string good = "1993-01-05,7:00pm,Jones,Night,Youth,,\r\n";
  // The long line still ends, after about 5000 characters, so it is one bad row and reading can go
  // on to the good row after it.
  Write("long.csv", header + good + "1993-01-06,7:00pm,Smith," + std::string(5000, 'x') +
                        ",Youth,,\r\n" + good);
  // Three mebibytes (3 << 20 bytes) with no line end: the reader cannot tell where the next row
  // would start, so it has to stop rather than skip.
  Write("runaway.csv", header + good + "1993-01-06,7:00pm,Smith," + std::string(3 << 20, 'x'));
  const auto before = StoreFiles();
  Outcome refused = Recfile({"import", data_, File("long.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.err, "long.csv line 3: longer than any record of " + data_))
      << refused.err;
  EXPECT_TRUE(Has(refused.err, "nothing imported")) << refused.err;
  EXPECT_EQ(StoreFiles(), before);
  for (const std::string csv : {File("runaway.csv"), std::string("/dev/zero")}) {
    SCOPED_TRACE(csv);
    Outcome stopped = Recfile({"--skip-bad", "import", data_, csv});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(Has(stopped.err,
                    csv + " line " + (csv == "/dev/zero" ? "1" : "3") + ": longer than any record"))
        << stopped.err;
    EXPECT_TRUE(Has(stopped.err, "reading stops here")) << stopped.err;
    EXPECT_TRUE(Has(stopped.err, "nothing imported")) << stopped.err;
    EXPECT_EQ(StoreFiles(), before);
  }
  // Here --skip-bad has its usual effect. The two good rows are identical, and that costs a
  // warning at most, not a refusal.
  Outcome skipped = Recfile({"--skip-bad", "import", data_, File("long.csv")});
  EXPECT_TRUE(Has(skipped.out, "2 rows added, 1 refused")) << skipped.out << skipped.err;
}

TEST_F(ToolTest, ImportingTheSameRowsAgainWarnsAndReplaceLoadsAfresh) {
  Write("in.csv", std::string(kTapeHeader) +
                      "1993-01-05,7:00pm,Jones,Night,Youth,,\r\n"
                      "1993-01-06,7:00pm,Smith,Day,Youth,,\r\n"
                      "1993-01-06,7:00pm,Smith,Day,Youth,,\r\n");
  Outcome first = Recfile({"import", data_, File("in.csv")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(Has(first.err, "line 4: warning: the same as line 3")) << first.err;
  Outcome again = Recfile({"import", data_, File("in.csv")});
  EXPECT_EQ(again.status, 0) << again.err;
  // The second time the match is with records already in the file, whose positions count from 1.
  EXPECT_TRUE(Has(again.err, "line 2: warning: the same as the record at position 1")) << again.err;
  EXPECT_TRUE(Has(again.out, "3 rows added, 0 refused, 3 warnings")) << again.out;
  EXPECT_TRUE(Has(Recfile({"info", data_}).out, "records 6"));

  Outcome replaced = Recfile({"import", data_, File("in.csv"), "--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  // The six are the two earlier loads of three. Replacing takes them out, so the new rows do not
  // warn against them and the file ends with three records.
  EXPECT_TRUE(Has(replaced.out, "3 rows added, 0 refused, 6 records replaced")) << replaced.out;
  EXPECT_TRUE(Has(Recfile({"info", data_}).out, "records 3"));
  EXPECT_EQ(Recfile({"verify", data_}).status, 0);

  // A refused --replace keeps every record.
  Write("bad.csv", std::string(kTapeHeader) + "1993-01-05,7:00pm,Jones,Night,Nowhere,,\r\n");
  const auto before = StoreFiles();
  // The refusal must come before the old records are dropped; otherwise one bad category would
  // cost the user the whole file.
  EXPECT_EQ(Recfile({"import", data_, File("bad.csv"), "--replace"}).status, 1);
  EXPECT_EQ(StoreFiles(), before);
}

// --force takes tapes whose category is not (yet) in the category file, or when that file is
// missing; the date range still holds.
TEST_F(ToolTest, ForceSkipsOnlyTheCategoryCheck) {
  // Without the category file no category can be looked up. The import must then refuse instead of
  // letting the tapes through unchecked, unless --force is given.
  std::filesystem::remove(File("CATEGORY.DAT"));
  Write("in.csv", std::string(kTapeHeader) + "1993-01-05,7:00pm,Jones,Night,Choir,,\r\n");
  Outcome without = Recfile({"import", data_, File("in.csv")});
  EXPECT_EQ(without.status, 1);
  EXPECT_TRUE(Has(without.err, "cannot check the tapes' categories")) << without.err;
  Outcome forced = Recfile({"import", data_, File("in.csv"), "-f"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // 2100-01-01 is the day after the last one allowed, 109212 as a day number.
  Write("late.csv", std::string(kTapeHeader) + "2100-01-01,7:00pm,Jones,Night,Choir,,\r\n");
  EXPECT_EQ(Recfile({"import", data_, File("late.csv"), "--force"}).status, 1);
}

TEST_F(ToolTest, ReportDefinitionsAndChurchNameFollowTheProgramsRules) {
  // The fields follow each other without gaps: a LONG takes 4 bytes, so START_DATE fills 106 to
  // 109, and DATETYPE ends at 117, the record length. Nothing in this declaration limits what
  // PARPORT or SERPORT may hold; those rules, tested below, are the tool's own.
  Write("reports.decl",
        "prefix RWS\nrecord-length 117\nfield REPDEF STRING 0 12\nfield REPDESC STRING 12 40\n"
        "field GIVERNAME STRING 52 35\nfield PARPORT STRING 87 4\nfield OUTPUTPORT STRING 91 3\n"
        "field SERPORT STRING 94 4\nfield BAUDRATE STRING 98 4\nfield DATABITS STRING 102 1\n"
        "field PARITY STRING 103 1\nfield STOPBITS STRING 104 1\nfield DRANGEYORN STRING 105 1\n"
        "field START_DATE LONG 106\nfield END_DATE LONG 110\nfield DATETYPE STRING 114 3\n"
        "key BY_DESC REPDESC duplicates ignore-case\n");
  const std::string reports = File("RWSETUP.DAT");
  ASSERT_EQ(Recfile({"create", reports, "--decl", File("reports.decl")}).status, 0);
  const std::string header =
      "REPDEF,REPDESC,GIVERNAME,PARPORT,OUTPUTPORT,SERPORT,BAUDRATE,DATABITS,PARITY,STOPBITS,"
      "DRANGEYORN,START_DATE,END_DATE,DATETYPE\n";
  Write("in.csv", header +
                      "G.RPT,Giving,,LPT2,PAR,,,,,,N,,,\n"
                      "L.RPT,Labels,,LPT1,SER,COM1,9600,8,N,1,Y,1993-01-01,1993-12-31,D2\n"
                      "X.RPT,Bad port,,LPT4,PAR,,,,,,N,,,\n"
                      "Y.RPT,Serial on PAR,,LPT1,PAR,COM1,,,,,N,,,\n"
                      "Z.RPT,Format without range,,LPT1,PAR,,,,,,N,,,D1\n"
                      "W.RPT,Bad end,,LPT1,PAR,,,,,,Y,1993-01-01,999999,D1\n");
  Outcome import = Recfile({"import", reports, File("in.csv")});
  EXPECT_EQ(import.status, 1);
  for (const char* message :
       {"line 4: PARPORT is 'LPT4'; the program takes LPT1, LPT2 or LPT3",
        "line 5: SERPORT must be blank when OUTPUTPORT is PAR",
        "line 6: DATETYPE must be blank when DRANGEYORN is N", "line 7, column 43: END_DATE"}) {
    EXPECT_TRUE(Has(import.err, message)) << message << "\n" << import.err;
  }
  // The same file can be imported again because the refused run wrote nothing; otherwise the good
  // rows would now be there twice. Status 1 is the expected result, as four rows are left out.
  ASSERT_EQ(Recfile({"import", reports, File("in.csv"), "--skip-bad"}).status, 1);
  Outcome exported = Recfile({"export", reports, "--key", "by_desc"});
  EXPECT_EQ(exported.out,
            "REPDEF,REPDESC,GIVERNAME,PARPORT,OUTPUTPORT,SERPORT,BAUDRATE,DATABITS,PARITY,STOPBITS,"
            "DRANGEYORN,START_DATE,END_DATE,DATETYPE\r\n"
            "G.RPT,Giving,,LPT2,PAR,,,,,,N,,,\r\n"
            "L.RPT,Labels,,LPT1,SER,COM1,9600,8,N,1,Y,1993-01-01,1993-12-31,D2\r\n");

  // The church name file holds its one record.
  Write("name.decl", "prefix NAM\nrecord-length 35\nfield NAME STRING 0 35\n");
  const std::string names = File("NAME.DAT");
  ASSERT_EQ(Recfile({"create", names, "--decl", File("name.decl")}).status, 0);
  Write("name.csv", "NAME\nGrace Chapel\n");
  ASSERT_EQ(Recfile({"import", names, File("name.csv")}).status, 0);
  Write("second.csv", "NAME\nHope Church\n");
  // The limit counts what the file would hold after the import, so a second name is refused, but
  // goes in with --replace, which takes the first one out.
  Outcome second = Recfile({"import", names, File("second.csv")});
  EXPECT_EQ(second.status, 1);
  EXPECT_TRUE(Has(second.err, "holds at most 1 record")) << second.err;
  EXPECT_EQ(Recfile({"import", names, File("second.csv"), "--replace"}).status, 0);
  EXPECT_EQ(Recfile({"export", names}).out, "NAME\r\nHope Church\r\n");
}

// UTF-8 in, code page 437 in the records, the same UTF-8 out; and code page 437 on request.
TEST_F(ToolTest, AccentedTextRoundTripsByteForByte) {
  // The text is written exactly as the export will write it: CRLF line ends, rows in date order,
  // no needless quotes. That is what allows a plain comparison with the input. The e after ñ is
  // given as \x65 because a plain e would be read as part of the hex escape before it.
  const std::string csv = std::string(kTapeHeader) +
                          "1993-01-05,7:00pm,Jos\xC3\xA9 N\xC3\xBA\xC3\xB1\x65z,"
                          "\xC3\x89glise \xC2\xAB"
                          "F\xC3\xAAte\xC2\xBB \xC2\xBD,Easter,,\r\n"
                          "1993-01-06,9:00am,Fran\xC3\xA7ois M\xC3\xBCller,\xC2\xA3 5 "
                          "\xE2\x94\x80 \xCE\xB1\xC3\x9F,Youth,1,2\r\n";
  Write("in.csv", csv);
  Outcome import = Recfile({"import", data_, File("in.csv")});
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(ExportTapes(), csv);
  // Stored as code page 437: é is 0x82, É 0x90.
  const std::string cp437 = ExportTapes({"--encoding", "cp437"});
  // Looking at the bytes shows that the conversion really took place; a tool that passed UTF-8
  // straight through would also pass the round trip above. The literal is split before "ez" and
  // "F" because both begin with a hex digit.
  EXPECT_TRUE(Has(cp437,
                  "Jos\x82 N\xA3\xA4"
                  "ez,\x90glise \xAE"
                  "F\x88te\xAF \xAB"))
      << cp437;
  Write("cp437.csv", cp437);
  // Reading the file back needs the encoding named, as these bytes are not valid UTF-8. The option
  // is given with an equals sign and in capitals to cover those spellings too.
  ASSERT_EQ(Recfile({"import", data_, File("cp437.csv"), "--replace", "--encoding=CP437"}).status,
            0);
  EXPECT_EQ(ExportTapes(), csv);
}

// Whatever byte a text holds (another station or an old import may have stored a control),
// export writes it so that import takes it back: the same records, byte for byte.
TEST_F(ToolTest, EveryByteOfATextComesBackFromItsExport) {
  // The declaration is taken from the data file itself, so the store is opened with the same
  // layout the tool uses.
  store::Result<store::FileReport> report = store::InspectFile(data_);
  ASSERT_TRUE(report.ok());
  // Reads the whole file through the store and not through the tool, so a fault in export cannot
  // hide itself. It copies each complete record, padding included, and stops when Next no longer
  // succeeds. The file object lives for one call, which leaves the tool free to replace the
  // records in between.
  const auto records = [&] {
    store::RecordFile file(data_, report.value.decl);
    EXPECT_TRUE(file.Open(store::Access::kShared).ok());
    std::vector<std::string> all;
    EXPECT_TRUE(file.SetKeyStart(0).ok());
    while (file.Next().ok()) all.emplace_back(file.Record().begin(), file.Record().end());
    return all;
  };
  {
    store::RecordFile file(data_, report.value.decl);
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    // Records are added directly because a CSV import could refuse or change some of these bytes
    // before they were stored. Each gets its own date, 80000 plus the byte, so adding order and
    // date order agree and index i below is the record for byte i.
    for (int code = 0x00; code <= 0xFF; ++code) {
      const std::string byte(1, static_cast<char>(code));
      file.ClearRecord();
      file.FieldAt(*file.FieldIndex("DATE")).SetLong(80000 + code);
      // The byte stands first here, where a blank or a quote matters to the CSV form, and in the
      // middle of the title below. A letter follows it in both, since a trailing blank would not
      // come back.
      file.FieldAt(*file.FieldIndex("SPEAKER")).SetString(byte + "x");  // first
      file.FieldAt(*file.FieldIndex("TITLE")).SetString("a" + byte + "z");
      file.FieldAt(*file.FieldIndex("CATEGORY")).SetString("Easter");
      ASSERT_TRUE(file.Add().ok()) << code;
    }
  }
  const std::vector<std::string> before = records();
  ASSERT_EQ(before.size(), 256u);
  const std::string csv = ExportTapes({"--raw"});
  // Control bytes have to leave as printable characters, or the CSV could not be read back. Byte
  // 0x15 goes out as U+00A7, which import has to turn into 0x15 again.
  EXPECT_TRUE(Has(csv, ",a\xC2\xA7z,")) << "0x15 as the section sign of code page 437";
  Write("all.csv", csv);
  Outcome import = Recfile({"import", data_, File("all.csv"), "--replace", "--raw"});
  ASSERT_EQ(import.status, 0) << import.err;
  const std::vector<std::string> after = records();
  // ASSERT, because the loop indexes both lists with the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << "the record holding byte " << i;
  }
}

// A write that fails half-way (here: the file size limit, as a full disk does) takes back what
// the run wrote: the records are as they were and the key files agree with them.
TEST_F(ToolTest, AnImportThatFailsToWriteTakesBackWhatItWrote) {
  std::string seed = kTapeHeader;
  // Gives 1 to 20 January 1993; days below 10 get a leading zero, so i = 8 makes "09" and i = 9
  // makes "10".
  for (int i = 0; i < 20; ++i) {
    seed += "1993-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) +
            ",7:00pm,Seed,Tape " + std::to_string(i) + ",Youth,,\r\n";
  }
  Write("seed.csv", seed);
  ASSERT_EQ(Recfile({"import", data_, File("seed.csv")}).status, 0);
  std::string many = kTapeHeader;
  for (int i = 0; i < 3000; ++i) {
    many += std::to_string(80000 + i) + ",9:00am,Speaker " + std::to_string(i) +
            ",A longer title to fill the pages,Easter,1,2\r\n";
  }
  Write("many.csv", many);
  const std::string before = ExportTapes();
  // The size limit holds for each file separately. Starting from the largest lets each existing
  // file be handled as usual and grow a little, so the failure comes after writing has begun and
  // there is something to take back.
  uintmax_t largest = 0;
  for (const auto& [name, bytes] : StoreFiles())
    largest = std::max<uintmax_t>(largest, bytes.size());

  for (const char* mode : {"", "--replace"}) {
    SCOPED_TRACE(mode);
    // The limit and the signal setting apply to a whole process, and a lowered hard limit cannot
    // be raised again without privilege. A child takes them with it when it ends.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      // SIGXFSZ has to be ignored first: by default it ends the process at the first write past
      // the limit, while ignored, the write returns an error that the import can handle. The room
      // allowed is 64 KiB beyond the largest file.
      struct rlimit limit = {static_cast<rlim_t>(largest + 64 * 1024),
                             static_cast<rlim_t>(largest + 64 * 1024)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::vector<std::string> args = {"import", data_, File("many.csv"), "--raw"};
      // The empty mode means a plain import and adds no argument.
      if (*mode) args.push_back(mode);
      std::ostringstream out, err;
      int status = recfile::Run(args, out, err);
      // The temporary stream is closed at the end of this statement, so the text is on disk before
      // _exit, which flushes no streams. The .csv ending keeps the file out of StoreFiles.
      std::ofstream(File("child.csv")) << err.str();
      ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An end by a signal would mean that the import was cut off instead of undoing its work.
    ASSERT_TRUE(WIFEXITED(status));
    const std::string said = Read("child.csv");
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_TRUE(Has(said, "failed")) << said;
    EXPECT_TRUE(Has(said, "holds the records it held before")) << said;
    EXPECT_EQ(Recfile({"verify", data_}).status, 0);
    // The second mode relies on this as well: it starts from the seed tapes the failed first run
    // put back. With --replace those tapes must return although the run was meant to drop them.
    EXPECT_EQ(ExportTapes(), before);
  }
}

TEST_F(ToolTest, VerifyReportsADamagedKeyAndRebuildMendsIt) {
  Write("in.csv", "DATE,TITLE,CATEGORY\n1,a,Youth\n2,b,Youth\n3,c,Youth\n");
  // Day numbers 1 to 3 lie below 4, the first one allowed, so this import adds nothing. The next
  // one uses 4 to 6 and is the sole source of the records below.
  EXPECT_EQ(Recfile({"import", data_, File("in.csv"), "--raw"}).status, 1);
  Write("in.csv", "DATE,TITLE,CATEGORY\n4,a,Youth\n5,b,Youth\n6,c,Youth\n");
  ASSERT_EQ(Recfile({"import", data_, File("in.csv"), "--raw"}).status, 0);
  // A missing key file stands for a damaged one: the records themselves are whole, and the key can
  // be made again from them.
  std::filesystem::remove(File("TAPES.CATEGORYK1.KEY"));
  Outcome verify = Recfile({"verify", data_});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.err.find("TAPES.CATEGORYK1.KEY"), std::string::npos) << verify.err;
  EXPECT_NE(Recfile({"info", data_}).out.find("must be rebuilt"), std::string::npos);
  // Export is refused even without --key, with status 2 because it could not run, whereas verify
  // gives 1 because it ran and found a fault.
  EXPECT_EQ(Recfile({"export", data_}).status, 2);
  Outcome rebuild = Recfile({"rebuild", data_});
  EXPECT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_EQ(Recfile({"verify", data_}).status, 0);
  // Reading by the key that was lost shows that the rebuild filled it. All three tapes share a
  // category, so the date, the second part of the key, decides their order.
  EXPECT_EQ(Recfile({"export", data_, "--key", "CATEGORYK1", "--raw"}).out,
            std::string(kTapeHeader) + "4,,,a,Youth,,\r\n5,,,b,Youth,,\r\n6,,,c,Youth,,\r\n");
}

TEST_F(ToolTest, OptionsStandAnywhereAndExportWritesAFileWhole) {
  Write("in.csv", std::string(kTapeHeader) + "1993-01-05,7:00pm,Jones,Night,Youth,,\r\n");
  ASSERT_EQ(Recfile({"import", data_, File("in.csv")}).status, 0);
  // Options come before and after the command, and the key is named in small letters. Below, the
  // same key is given with its prefix, and the output with an equals sign.
  Outcome to_file = Recfile({"-o", File("out.csv"), "export", "--key", "datek1", data_});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  // The equality holds because in.csv has a single row already in the export's own form.
  EXPECT_EQ(Read("out.csv"), Read("in.csv"));
  EXPECT_EQ(Recfile({"export", data_, "--output=" + File("again.csv"), "-k", "TAP:DATEK1"}).status,
            0);
  EXPECT_EQ(Read("again.csv"), Read("in.csv"));
  // An export that cannot be made leaves no file under the name.
  EXPECT_EQ(Recfile({"export", data_, "-o", File("none.csv"), "--key", "NOPE"}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(File("none.csv")));
  EXPECT_FALSE(std::filesystem::exists(File("none.csv.partial")));

  Outcome help = Recfile({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "Exit status: 0 done, 1")) << help.out;
  Outcome version = Recfile({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("recfile ")) << version.out;
}

TEST_F(ToolTest, DeclarationRoundTripsAndBadUsageIsExplained) {
  Outcome decl = Recfile({"decl", data_});
  ASSERT_EQ(decl.status, 0);
  EXPECT_NE(decl.out.find("key CATEGORYK1 CATEGORY+DATE duplicates ignore-case"),
            std::string::npos);
  Write("copy.decl", decl.out);
  // A printed declaration must be accepted by create and print the same again, so a user can copy
  // a file's layout through text without loss.
  EXPECT_EQ(Recfile({"create", File("COPY.DAT"), "--decl", File("copy.decl")}).status, 0);
  EXPECT_EQ(Recfile({"decl", File("COPY.DAT")}).out, decl.out);

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Field A is a LONG at offset 8, so it would end at byte 12 of a 10-byte record.
  Write("bad.decl", "prefix X\nrecord-length 10\nfield A LONG 8\n");
  Write("foreign.DAT", "just some text");
  // The cases cover wrong command lines and files that cannot be used. The '|' separator is given
  // with an in.csv this test does not write, so the option has to be refused before the CSV is
  // opened.
  const Case cases[] = {
      {{}, "no command"},
      {{"frobnicate", data_}, "is not a command"},
      {{"info"}, "'info' needs FILE"},
      {{"import", data_}, "'import' needs CSVFILE"},
      {{"info", data_, "extra"}, "'info' takes no 'extra'"},
      {{"info", data_, "--raw"}, "'info' takes no --raw"},
      {{"export", data_, "--frob"}, "'--frob' is not an option"},
      {{"export", data_, "--key"}, "option '--key' needs a value"},
      {{"export", data_, "--encoding", "latin1"}, "encoding 'latin1' is not known"},
      {{"import", data_, File("in.csv"), "--separator", "|"}, "separator '|' is not known"},
      {{"export", data_, "--separator", ";"}, "'export' takes no --separator"},
      {{"create", File("Y.DAT")}, "'create' needs --decl"},
      {{"create", data_, "--decl", File("tapes.decl")}, "already exists"},
      {{"create", File("X.DAT"), "--decl", File("bad.decl")}, "INVALID RECORD DECLARATION"},
      {{"info", File("foreign.DAT")}, "INVALID DATA FILE"},
      {{"verify", File("missing.DAT")}, "FILE NOT FOUND"},
      {{"export", data_, "--key", "NOPE"}, "has no key NOPE"},
      {{"import", data_, File("missing.csv")}, "cannot read"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Recfile(c.args);
    // Status 2 throughout, apart from the 1 that refused rows or damaged files give, so a script
    // can tell a mistaken call from bad data.
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

TEST(CsvTest, QuotingFollowsTheRfc) {
  struct Case {
    std::string in, out;
  };
  // Besides commas, quotes and line breaks, two less obvious texts are quoted: one with a leading
  // blank, and one starting with a byte order mark, which a reader might otherwise drop at the
  // start of a file.
  const Case cases[] = {{"plain", "plain"},
                        {"a,b", "\"a,b\""},
                        {"say \"hi\"", "\"say \"\"hi\"\"\""},
                        {" lead", "\" lead\""},
                        {"two\nlines", "\"two\nlines\""},
                        {"\xEF\xBB\xBFmark", "\"\xEF\xBB\xBFmark\""},
                        {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(recfile::CsvField(c.in), c.out);
    // Each value is written as a line and read back. The second field "x" keeps the empty value
    // from producing an empty line, which could be read as no row.
    auto rows = recfile::ParseCsv(recfile::CsvLine({c.in, "x"}));
    ASSERT_EQ(rows.size(), 1u) << c.in;
    EXPECT_FALSE(rows[0].fault) << c.in;
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{c.in, "x"}));
  }
  auto rows = recfile::ParseCsv("a,b\n\"open\n");
  ASSERT_EQ(rows.size(), 2u);
  // Checked before the fault is followed by -> below.
  ASSERT_TRUE(rows[1].fault);
  EXPECT_EQ(rows[1].line, 2u);
  // The offset counts bytes from the start of the whole text, not of the line: "a,b" and its line
  // break take 0 to 3, so the quote left open is at 4.
  EXPECT_EQ(rows[1].fault->offset, 4u);
}

}  // namespace
