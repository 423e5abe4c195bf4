// The record-file tool run as its users run it: create from a declaration, import, export,
// verify a damaged file, rebuild it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/recfile/commands.h"
#include "tools/recfile/csv.h"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Recfile(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = recfile::Run(args, out, err);
  return {status, out.str(), err.str()};
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/recfile-test-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    data_ = File("TAPES.DAT");
    Write("tapes.decl",
          "# the tape catalog\nprefix TAP\nrecord-length 96\nfield DATE LONG 0\n"
          "field TIME STRING 4 8\nfield SPEAKER STRING 12 25\nfield TITLE STRING 37 35\n"
          "field CATEGORY STRING 72 20\nfield SETNO1 STRING 92 2\nfield SETNO2 STRING 94 2\n"
          "key DATEK1 DATE+TIME duplicates ignore-case\n"
          "key CATEGORYK1 CATEGORY+DATE duplicates ignore-case\n");
    ASSERT_EQ(Recfile({"create", data_, "--decl", File("tapes.decl")}).status, 0);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(File(name), std::ios::binary) << text;
  }

  std::string folder_;
  std::string data_;
};

TEST_F(ToolTest, ImportRefusesRowsThatDoNotFitAndAddsTheRest) {
  Write("in.csv",
        "DATE,TIME,TITLE,CATEGORY\r\n"
        "80002,10:30am,\"Grace, and peace\",Youth\r\n"
        "80001,9:00am,\"He said \"\"come\"\"\",Easter\r\n"
        "notadate,9:00am,bad date,Youth\r\n"
        "80003,10:30am,a title far too long for the thirty-five characters,Youth\r\n"
        "80004,only three\r\n"
        "99999999999,x,too big,Youth\r\n"
        "80000,\"8:00\r\nam\",two lines,Youth\r\n");
  Outcome import = Recfile({"import", data_, File("in.csv")});
  EXPECT_EQ(import.status, 1);
  for (const char* line : {"line 4: DATE", "line 5: TITLE", "line 6:", "line 7: DATE"}) {
    EXPECT_NE(import.err.find(line), std::string::npos) << line << "\n" << import.err;
  }
  EXPECT_NE(import.out.find("3 rows added, 4 refused"), std::string::npos) << import.out;

  Outcome by_date = Recfile({"export", data_, "--key", "DATEK1"});
  ASSERT_EQ(by_date.status, 0) << by_date.err;
  EXPECT_EQ(by_date.out,
            "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\r\n"
            "80000,\"8:00\r\nam\",,two lines,Youth,,\r\n"
            "80001,9:00am,,\"He said \"\"come\"\"\",Easter,,\r\n"
            "80002,10:30am,,\"Grace, and peace\",Youth,,\r\n");
  // What was exported imports again to the same records.
  Write("again.csv", by_date.out);
  ASSERT_EQ(Recfile({"import", data_, File("again.csv")}).status, 0);
  EXPECT_NE(Recfile({"info", data_}).out.find("records 6"), std::string::npos);
  EXPECT_EQ(Recfile({"verify", data_}).status, 0);
}

TEST_F(ToolTest, VerifyReportsADamagedKeyAndRebuildMendsIt) {
  Write("in.csv", "DATE,TITLE\n1,a\n2,b\n3,c\n");
  ASSERT_EQ(Recfile({"import", data_, File("in.csv")}).status, 0);
  std::filesystem::remove(File("TAPES.CATEGORYK1.KEY"));
  Outcome verify = Recfile({"verify", data_});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.err.find("TAPES.CATEGORYK1.KEY"), std::string::npos) << verify.err;
  EXPECT_NE(Recfile({"info", data_}).out.find("must be rebuilt"), std::string::npos);
  EXPECT_EQ(Recfile({"export", data_}).status, 2);
  Outcome rebuild = Recfile({"rebuild", data_});
  EXPECT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_EQ(Recfile({"verify", data_}).status, 0);
  EXPECT_EQ(
      Recfile({"export", data_, "--key", "CATEGORYK1"}).out,
      "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\r\n1,,,a,,,\r\n2,,,b,,,\r\n3,,,c,,,\r\n");
}

TEST_F(ToolTest, DeclarationRoundTripsAndBadUsageIsExplained) {
  Outcome decl = Recfile({"decl", data_});
  ASSERT_EQ(decl.status, 0);
  EXPECT_NE(decl.out.find("key CATEGORYK1 CATEGORY+DATE duplicates ignore-case"),
            std::string::npos);
  Write("copy.decl", decl.out);
  EXPECT_EQ(Recfile({"create", File("COPY.DAT"), "--decl", File("copy.decl")}).status, 0);
  EXPECT_EQ(Recfile({"decl", File("COPY.DAT")}).out, decl.out);

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  Write("bad.decl", "prefix X\nrecord-length 10\nfield A LONG 8\n");
  Write("foreign.DAT", "just some text");
  const Case cases[] = {
      {{}, "no command"},
      {{"frobnicate", data_}, "is not a command"},
      {{"create", data_, "--decl", File("tapes.decl")}, "already exists"},
      {{"create", File("X.DAT"), "--decl", File("bad.decl")}, "INVALID RECORD DECLARATION"},
      {{"info", File("foreign.DAT")}, "INVALID DATA FILE"},
      {{"verify", File("missing.DAT")}, "FILE NOT FOUND"},
      {{"export", data_, "--key", "NOPE"}, "has no key NOPE"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Recfile(c.args);
    EXPECT_NE(outcome.status, 0) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(Recfile({"--help"}).status, 0);
}

TEST(CsvTest, QuotingFollowsTheRfc) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"plain", "plain"},
                        {"a,b", "\"a,b\""},
                        {"say \"hi\"", "\"say \"\"hi\"\"\""},
                        {" lead", "\" lead\""},
                        {"two\nlines", "\"two\nlines\""},
                        {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(recfile::CsvField(c.in), c.out);
    std::string error;
    auto rows = recfile::ParseCsv(recfile::CsvLine({c.in, "x"}), error);
    ASSERT_EQ(rows.size(), 1u) << c.in;
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{c.in, "x"}));
  }
  std::string error;
  recfile::ParseCsv("a,b\n\"open\n", error);
  EXPECT_NE(error.find("line 2"), std::string::npos);
}

}  // namespace
