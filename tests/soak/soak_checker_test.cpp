// The soak's verdict catches each kind of fault it is there for: small logs and files, each with
// one fault or none.
#include "soak_checker.h"

#include <gtest/gtest.h>

namespace {

using soak::FinalTape;
using soak::LogLine;

// Every line gets the same station name, because CheckSoak never reads that field: kind, time and
// fields alone decide the verdict.
LogLine Line(std::string_view kind, int64_t time, std::vector<std::string> fields) {
  return LogLine{std::string(kind), time, "s0i0", std::move(fields)};
}

// Tape t1 added as a1 in category Youth; the category itself added.
std::vector<LogLine> Base() {
  // Both the category and the tape need their intent lines here: without them a sound case would
  // be reported for a category never added or a stamp no station wrote. The last time used is 11,
  // so the cases number their own events from 20 to come after a1 was reported done.
  return {
      Line(soak::kCategoryAddIntent, 1, {"Youth"}), Line(soak::kCategoryDone, 2, {"add", "Youth"}),
      Line(soak::kAddIntent, 10, {"t1", "a1", "Youth"}), Line(soak::kAddDone, 11, {"t1", "a1"})};
}

// One run of the checker: the log lines and the final files go in, and the expected verdict is
// compared with what comes out.
struct Case {
  const char* name;
  // The checks compare the times in the lines, not their places in the list: a stamp seen at 25
  // but announced at 30 counts as written by nobody.
  std::vector<LogLine> more;  // after Base()
  // The same tag may appear more than once. One copy is allowed, plus one per finished change if a
  // delete of the tape was announced, so a delete and one change allow 1 + 1 = 2.
  std::vector<FinalTape> tapes;
  std::vector<std::string> categories;
  std::string fault;  // part of the one problem expected; empty for none
};

// A faulty case must break one promise only, so some carry lines that silence a second problem.
// Where the category Youth is gone, a delete of t1 is announced and no tape is left; otherwise t1
// would also be reported as missing or as orphaned.
std::vector<Case> Cases() {
  const FinalTape t1{"t1", "a1", "Youth"};
  // Times decide the overwrite cases. With a1 done at 11 and c1 announced at 20, a final a1 means
  // c1 was lost. With c1 done at 22 and c2 announced at 21, the two writes overlap, so a final c1
  // is accepted although c2 was reported done at 23.
  return {
      {"all there", {}, {t1}, {"Youth"}, ""},
      {"a tape reported added is gone", {}, {}, {"Youth"}, "reported added and is gone"},
      {"gone after its delete was announced",
       {Line(soak::kDeleteIntent, 20, {"t1", "a1"})},
       {},
       {"Youth"},
       ""},
      {"gone with its category, renamed first, then deleted",
       {Line(soak::kCategoryRenameIntent, 20, {"YOUTH", "Young"}),
        Line(soak::kCategoryDone, 21, {"rename", "Young"}),
        Line(soak::kCategoryDeleteIntent, 30, {"young"})},
       {},
       {},
       ""},
      {"a tape twice", {}, {t1, t1}, {"Youth"}, "is in the file 2 times"},
      {"twice after a change written as an add because of a delete",
       {Line(soak::kDeleteIntent, 20, {"t1", "a1"}),
        Line(soak::kChangeIntent, 21, {"t1", "a1", "c1"}),
        Line(soak::kChangeDone, 22, {"t1", "c1"})},
       {t1, {"t1", "c1", "Youth"}},
       {"Youth"},
       ""},
      {"a value nobody wrote", {}, {{"t1", "zz", "Youth"}}, {"Youth"}, "which no station wrote"},
      {"a category nobody added", {}, {t1}, {"Youth", "Ghost"}, "never added or renamed to"},
      {"a category reported added is gone",
       {Line(soak::kDeleteIntent, 20, {"t1", "a1"})},
       {},
       {},
       "category YOUTH was reported"},
      {"a tape left under a category renamed away",
       {Line(soak::kCategoryRenameIntent, 20, {"Youth", "Young"}),
        Line(soak::kCategoryDone, 21, {"rename", "Young"})},
       {t1},
       {"Young"},
       "1 tapes are under a category that does not exist, the first t1 (Youth)"},
      {"a tape under its category in other letter case",
       {},
       {{"t1", "a1", "YOUTH"}},
       {"youth"},
       ""},
      {"a later change overwritten by the older value",
       {Line(soak::kChangeIntent, 20, {"t1", "a1", "c1"}),
        Line(soak::kChangeDone, 21, {"t1", "c1"})},
       {t1},
       {"Youth"},
       "change c1 was reported written after a1"},
      {"two changes at once, either may win",
       {Line(soak::kChangeIntent, 20, {"t1", "a1", "c1"}),
        Line(soak::kChangeIntent, 21, {"t1", "a1", "c2"}),
        Line(soak::kChangeDone, 22, {"t1", "c1"}), Line(soak::kChangeDone, 23, {"t1", "c2"})},
       {{"t1", "c1", "Youth"}},
       {"Youth"},
       ""},
      {"changed by another station: a real change",
       {Line(soak::kChangeIntent, 20, {"t1", "a1", "c1"}),
        Line(soak::kTapeChangedByOther, 25, {"t1", "a1", "Youth", "t1", "c1", "Youth", "0"}),
        Line(soak::kChangeDone, 26, {"t1", "c1"})},
       {{"t1", "c1", "Youth"}},
       {"Youth"},
       ""},
      {"changed by another station while unchanged",
       {Line(soak::kTapeChangedByOther, 25, {"t1", "a1", "Youth", "t1", "a1", "Youth", "1"})},
       {t1},
       {"Youth"},
       "while the record was unchanged"},
      {"changed by another station showing a value nobody had written yet",
       {Line(soak::kTapeChangedByOther, 25, {"t1", "a1", "Youth", "t1", "c9", "Youth", "0"}),
        Line(soak::kChangeIntent, 30, {"t1", "a1", "c9"})},
       {{"t1", "c9", "Youth"}},
       {"Youth"},
       "which no station wrote"},
      {"changed by another station: the category was renamed",
       {Line(soak::kCategoryRenameIntent, 20, {"Youth", "Young"}),
        Line(soak::kCategoryDone, 21, {"rename", "Young"}),
        Line(soak::kTapeChangedByOther, 25, {"t1", "a1", "Youth", "t1", "a1", "Young", "0"})},
       {{"t1", "a1", "Young"}},
       {"Young"},
       ""},
      {"changed by another station: same value, a category nobody renamed to",
       {Line(soak::kTapeChangedByOther, 25, {"t1", "a1", "Youth", "t1", "a1", "Adults", "0"})},
       {t1},
       {"Youth"},
       "is no rename of"},
      {"category changed by another station, to a name nobody wrote",
       {Line(soak::kCategoryChangedByOther, 25, {"Youth", "Elders", "0"})},
       {t1},
       {"Youth"},
       "showed Elders"},
  };
}

TEST(SoakVerdict, EachFaultIsFoundAndSoundRunsPass) {
  for (const Case& c : Cases()) {
    // Each case starts from a fresh copy, so no lines carry over from the case before.
    std::vector<LogLine> lines = Base();
    lines.insert(lines.end(), c.more.begin(), c.more.end());
    soak::SoakVerdict verdict = soak::CheckSoak(lines, c.tapes, c.categories);
    if (c.fault.empty()) {
      EXPECT_TRUE(verdict.problems.empty())
          << c.name << ": " << (verdict.problems.empty() ? "" : verdict.problems[0]);
    } else {
      // Exactly one problem is required, so a check that fires wrongly beside the right one fails
      // too. The assertion also protects the access to the first problem below, and it ends the
      // whole test, leaving later cases unrun.
      ASSERT_EQ(verdict.problems.size(), 1u) << c.name;
      EXPECT_NE(verdict.problems[0].find(c.fault), std::string::npos)
          << c.name << ": " << verdict.problems[0];
    }
  }
}

TEST(SoakLog, LinesReadBackAndCutLinesAreDropped) {
  // The space inside the first field and the empty last field are deliberate: both must survive
  // the round trip.
  std::string line = soak::FormatLine(soak::kChangeIntent, 42, "s3i1", {"t 1", "a1", ""});
  ASSERT_EQ(line.back(), '\n');
  // ParseLine is given lines as std::getline delivers them when the logs are read, without the
  // line end.
  line.pop_back();
  auto parsed = soak::ParseLine(line);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->kind, soak::kChangeIntent);
  EXPECT_EQ(parsed->time_ns, 42);
  EXPECT_EQ(parsed->station, "s3i1");
  EXPECT_EQ(parsed->fields, (std::vector<std::string>{"t 1", "a1", ""}));
  // A station killed while writing leaves a line without its end.
  EXPECT_FALSE(soak::ParseLine(line.substr(0, line.size() - 1)).has_value());
  // The time begins with a digit but is not a number throughout, so reading it as 4 and ignoring
  // the rest would be wrong.
  EXPECT_FALSE(soak::ParseLine("C-INTENT|4x|s1|a|.").has_value());
}

}  // namespace
