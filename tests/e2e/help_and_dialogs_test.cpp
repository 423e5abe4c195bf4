// F1 help on every Sermora screen, the About box and the church name form.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

// The title of a topic in the installed help file ("@topic 001  Sermora: the tape list").
std::string TopicTitle(const std::string& help_file, const std::string& topic) {
  std::istringstream in(ReadFile(std::string(E2E_HELP_DIR) + "/" + help_file));
  std::string line, prefix = "@topic " + topic + " ";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) {
      std::string title = line.substr(prefix.size());
      title.erase(0, title.find_first_not_of(' '));
      return title;
    }
  }
  return "";
}

class E2eSermoraScreens : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedChurchName("Grace Chapel");
    SeedTapes({{DayNumber(1993, 4, 11), "6:30am", "Jones", "Easter Sunrise", "Youth", "", ""}});
  }
};

struct HelpCase {
  const char* name;
  // From the main screen to the screen under test: a key, then the text that shows it has acted.
  struct Step {
    std::string key, shown;
  };
  std::vector<Step> steps;
  const char* shown;  // a text that tells the screen is open
  const char* topic;
};

void PrintTo(const HelpCase& help, std::ostream* out) { *out << help.name; }

class E2eHelpOnEachScreen : public E2eSermoraScreens,
                            public ::testing::WithParamInterface<HelpCase> {};

TEST_P(E2eHelpOnEachScreen, F1ShowsTheScreensTopicAndEscapeGoesBack) {
  const HelpCase& help = GetParam();
  std::string title = TopicTitle("SERMORA.HLP", help.topic);
  ASSERT_FALSE(title.empty()) << "no topic " << help.topic << " in SERMORA.HLP";
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  for (const HelpCase::Step& step : help.steps) {
    session->Key(step.key);
    ASSERT_TRUE(session->WaitFor(step.shown))
        << "after " << step.key << ". " << session->Describe();
  }
  ASSERT_TRUE(session->WaitFor(help.shown)) << session->Describe();
  session->Key("F1");
  ASSERT_TRUE(session->WaitFor(title)) << "topic " << help.topic << ". " << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone(title)) << session->Describe();
  EXPECT_TRUE(session->WaitFor(help.shown))
      << "the screen under the help is gone. " << session->Describe();
}

std::string HelpCaseName(const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; }

using Step = HelpCase::Step;
const Step kCategories{"M-t", "Change    Delete"};

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eHelpOnEachScreen,
    ::testing::Values(
        HelpCase{"MainScreen", {}, "Pop up calendar", "001"},
        HelpCase{"TapeForm", {Step{"IC", "Label will be Added"}}, "Label will be Added", "003"},
        HelpCase{"CategoryTable", {kCategories}, "Change    Delete", "004"},
        HelpCase{"CategoryForm",
                 {kCategories, Step{"IC", "Category will be Added"}},
                 "Category will be Added",
                 "002"},
        HelpCase{"ChurchName",
                 {Step{"M-n", "Church Name will be"}},
                 "Church Name will be Changed",
                 "005"},
        HelpCase{"AboutBox", {Step{"M-b", "Version 1.0"}}, "Version 1.0", "008"},
        HelpCase{"CopiesBox", {Step{"M-l", "How many copies?:"}}, "How many copies?:", "009"},
        HelpCase{"DeleteWarning",
                 {kCategories, Step{"DC", "Be Very Careful"}},
                 "Be Very Careful",
                 "VERIFYDE"},
        HelpCase{"Calendar", {Step{"F9", "Su   Mo   Tu"}}, "Su   Mo   Tu", "MTCAL"}),
    HelpCaseName);

TEST_F(E2eSermoraScreens, HelpWordOnTheMenuBarShowsTheMainTopic) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Click(1, 77);
  EXPECT_TRUE(session->WaitFor(TopicTitle("SERMORA.HLP", "001"))) << session->Describe();
}

TEST_F(E2eSermoraScreens, AboutBoxOpensFromTheMenuAndClosesWithOk) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  // "aBout" by a click; the box closes with a click on its "Ok".
  session->Click(1, 64);
  ASSERT_TRUE(session->WaitFor("Version 1.0")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Sermora")) << session->Describe();
  // The data folder shows, so a start in the wrong folder can be seen.
  const std::string folder =
      std::filesystem::path(WorkFile("TAPES.DAT")).parent_path().filename().string();
  EXPECT_TRUE(session->WaitFor("Data: ")) << session->Describe();
  EXPECT_TRUE(session->WaitFor(folder)) << folder << "\n" << session->Describe();
  ASSERT_TRUE(session->ClickOn("Ok", 6)) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Version 1.0")) << session->Describe();
  // And by its Alt letter, closed with Esc.
  session->Key("M-b");
  ASSERT_TRUE(session->WaitFor("Version 1.0")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Version 1.0")) << session->Describe();
  // The main screen is whole again.
  EXPECT_TRUE(session->WaitFor("Jones  4/11/93, 6:30am")) << session->Describe();
}

TEST_F(E2eSermoraScreens, ChurchNameIsStoredAndShownOnTheLabel) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 4, 11), "6:30am", "Jones", "Easter Sunrise", "", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Click(1, 52);
  ASSERT_TRUE(session->WaitFor("Church Name will be Changed")) << session->Describe();
  // The first use stores one blank record even before anything is typed.
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ExportRows("NAME.DAT").size() == 1; }))
      << Export("NAME.DAT");
  session->Type("Grace Chapel");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Church Name will be Changed")) << session->Describe();
  // The preview's church line (row 12, 35 wide from column 42), centred.
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->TextAt(12, 42, 35) ==
           std::string(12, ' ') + "Grace Chapel" + std::string(11, ' ');
  })) << session->Describe();
  EXPECT_EQ(ExportRows("NAME.DAT"), std::vector<std::string>{"Grace Chapel"});

  // Esc leaves the stored name as it is.
  session->Key("M-n");
  ASSERT_TRUE(session->WaitFor("Church Name will be Changed")) << session->Describe();
  session->Type("Something Else");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Church Name will be Changed")) << session->Describe();
  EXPECT_EQ(ExportRows("NAME.DAT"), std::vector<std::string>{"Grace Chapel"});
}

}  // namespace
}  // namespace e2e
