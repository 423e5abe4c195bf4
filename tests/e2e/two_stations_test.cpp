// Two stations working on the same files at once, and Sermora starting Deckrun and coming back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

// The record files a process has open (by their names).
std::vector<std::string> OpenDataFiles(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.ends_with(".DAT") || target.ends_with(".KEY")) {
      names.push_back(std::filesystem::path(target).filename().string());
    }
  }
  return names;
}

class E2eTwoStations : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "Youth", "", ""}});
  }
  // Adds a tape of the Youth category through the tape form: its title, then the date typed as
  // MMDDYY.
  static void AddYouthTape(const TmuxTerminal& station, const std::string& title,
                           const std::string& date) {
    station.Key("IC");
    ASSERT_TRUE(station.WaitFor("Label will be Added")) << station.Describe();
    station.Type(title);
    station.Keys({"Enter", "Enter"});
    ASSERT_TRUE(station.WaitFor("Enter the service date")) << station.Describe();
    station.Type(date);
    station.Keys({"Enter", "Enter", "Enter"});
    station.Type("Youth");
    station.Key(kCtrlEnter);
    ASSERT_TRUE(station.WaitForGone("Label will be Added")) << station.Describe();
  }
  // The station deletes the highlighted tape and adds "Pentecost Vigil", which takes the freed
  // slot; returns once the new tape is on file.
  void ReuseTheSlotOfTheTapeShown(const TmuxTerminal& station) {
    station.Key("DC");
    ASSERT_TRUE(station.WaitFor("Press Enter to Delete Label")) << station.Describe();
    station.Key("Enter");
    ASSERT_TRUE(station.WaitForGone("Press Enter to Delete Label")) << station.Describe();
    ASSERT_NO_FATAL_FAILURE(AddYouthTape(station, "Pentecost Vigil", "052393"));
    ASSERT_TRUE(TmuxTerminal::WaitUntil([&] {
      return Export("TAPES.DAT").find("Pentecost Vigil") != std::string::npos;
    })) << Export("TAPES.DAT");
  }
};

TEST_F(E2eTwoStations, ATapeAddedAtOneStationShowsAtTheOther) {
  SeedOneTape();
  auto first = StartSermora();
  auto second = StartSermora();
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Easter Sunrise")) << second->Describe();

  ASSERT_NO_FATAL_FAILURE(AddYouthTape(*first, "Mother's Day", "050993"));
  ASSERT_TRUE(first->WaitFor(" 5/09/93")) << first->Describe();

  // The other station reads the file again as soon as its table moves.
  second->Key("Up");
  second->Key("Down");
  ASSERT_TRUE(second->WaitFor(" 5/09/93")) << second->Describe();
  // and its highlight can go there: the preview shows the new tape's label.
  second->Key("Down");
  EXPECT_TRUE(second->WaitFor("Mother's Day")) << second->Describe();
}

TEST_F(E2eTwoStations, TheSecondChangeOfOneTapeIsRefusedWithTheOtherStationsValues) {
  SeedOneTape();
  auto first = StartSermora();
  auto second = StartSermora();
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Easter Sunrise")) << second->Describe();
  first->Key("Enter");
  second->Key("Enter");
  ASSERT_TRUE(first->WaitFor("Label will be Changed")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Label will be Changed")) << second->Describe();

  second->Type("Easter Sunrise Service");
  second->Key(kCtrlEnter);
  ASSERT_TRUE(second->WaitForGone("Label will be Changed")) << second->Describe();

  first->Type("Resurrection Sunday");
  first->Key(kCtrlEnter);
  ASSERT_TRUE(first->WaitFor("Changed By Another Station")) << first->Describe();
  // The form now shows what the other station stored, and nothing of ours was written.
  EXPECT_TRUE(first->WaitFor("Easter Sunrise Service")) << first->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT"),
            std::vector<std::string>{std::to_string(DayNumber(1993, 4, 5)) +
                                     ",7:00pm,Jones,Easter Sunrise Service,Youth,,"});
}

// The other station deletes the tape both show and adds another, which takes the freed slot:
// Enter on the old row must not open the form on the other station's new tape.
TEST_F(E2eTwoStations, EnterOnATapeWhoseSlotTheOtherStationReusedOpensNoForm) {
  SeedOneTape();
  auto first = StartSermora();
  auto second = StartSermora();
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Easter Sunrise")) << second->Describe();

  ASSERT_NO_FATAL_FAILURE(ReuseTheSlotOfTheTapeShown(*second));

  // The first station still shows the deleted tape; Enter brings its table up to date instead.
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  first->Key("Enter");
  ASSERT_TRUE(first->WaitFor("Pentecost Vigil")) << first->Describe();
  // F1 then shows the main screen's help, not the tape form's: no form opened.
  first->Key("F1");
  ASSERT_TRUE(first->WaitFor("Sermora: the tape list")) << first->Describe();
  EXPECT_EQ(first->Screen().find("Label will be Changed"), std::string::npos) << first->Describe();
  first->Key("Escape");
  ASSERT_TRUE(first->WaitForGone("Sermora: the tape list")) << first->Describe();
  // Now the row is the tape shown: Enter opens the form on it.
  first->Key("Enter");
  EXPECT_TRUE(first->WaitFor("Label will be Changed")) << first->Describe();
  first->Key("Escape");
  ASSERT_TRUE(first->WaitForGone("Label will be Changed")) << first->Describe();
}

// A delete form open at one station while the other deletes its tape and adds another that
// takes the freed slot: the form deletes nothing and says the tape was deleted by the other
// station; the new tape stays.
TEST_F(E2eTwoStations, ADeleteFormNeverDeletesTheTapeThatTookItsTapesPlace) {
  SeedOneTape();
  auto first = StartSermora();
  auto second = StartSermora();
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Easter Sunrise")) << second->Describe();
  first->Key("DC");
  ASSERT_TRUE(first->WaitFor("Press Enter to Delete Label")) << first->Describe();

  ASSERT_NO_FATAL_FAILURE(ReuseTheSlotOfTheTapeShown(*second));

  first->Key("Enter");
  ASSERT_TRUE(first->WaitFor("Deleted By Another Station")) << first->Describe();
  first->Key("Enter");  // the form only closes
  ASSERT_TRUE(first->WaitForGone("Deleted By Another Station")) << first->Describe();
  const std::string tapes = Export("TAPES.DAT");
  EXPECT_NE(tapes.find("Pentecost Vigil"), std::string::npos) << tapes;
  EXPECT_EQ(tapes.find("Easter Sunrise"), std::string::npos) << tapes;
}

// Alt-L arrives as the Alt key and then the menu word it stands for: the row's tape, gone and its
// slot taken by another, must not be labelled through the turn between them.
TEST_F(E2eTwoStations, LabelsOnATapeWhoseSlotTheOtherStationReusedPrintsNothing) {
  SeedOneTape();
  StartOptions printing;
  printing.environment["PRN"] = WorkFile("labels.bin");
  auto first = StartSermora(printing);
  auto second = StartSermora();
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Easter Sunrise")) << second->Describe();

  ASSERT_NO_FATAL_FAILURE(ReuseTheSlotOfTheTapeShown(*second));

  // Labels on the row of the deleted tape only brings the table up to date: F1 then shows the
  // main screen's help, not the copies box's.
  ASSERT_TRUE(first->WaitFor("Easter Sunrise")) << first->Describe();
  first->Key("M-l");
  ASSERT_TRUE(first->WaitFor("Pentecost Vigil")) << first->Describe();
  first->Key("F1");
  ASSERT_TRUE(first->WaitFor("Sermora: the tape list")) << first->Describe();
  EXPECT_EQ(first->Screen().find("How many copies"), std::string::npos) << first->Describe();
  first->Key("Escape");
  ASSERT_TRUE(first->WaitForGone("Sermora: the tape list")) << first->Describe();
  // Now the row is the tape shown: Labels asks and prints it.
  first->Key("M-l");
  ASSERT_TRUE(first->WaitFor("How many copies")) << first->Describe();
  first->Type("1");
  first->Key("Enter");
  ASSERT_TRUE(first->WaitForGone("How many copies")) << first->Describe();
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] {
    return ReadFile(WorkFile("labels.bin")).size() == 241;
  })) << ReadFile(WorkFile("labels.bin")).size();
  const std::string printed = ReadFile(WorkFile("labels.bin"));
  EXPECT_NE(printed.find("Pentecost Vigil"), std::string::npos);
  EXPECT_EQ(printed.find("Easter Sunrise"), std::string::npos);
}

TEST_F(E2eTwoStations, SermoraStartsDeckrunAndComesBack) {
  if (!ProgramBuilt("deckrung")) GTEST_SKIP() << "deckrung is not built";
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  // "laUncher" on the menu bar.
  session->Click(1, 35);
  ASSERT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  EXPECT_TRUE(Exists("RWSETUP.DAT")) << "Deckrun runs in the same folder";
  // While Deckrun runs, Sermora has closed its data files.
  EXPECT_EQ(OpenDataFiles(session->ProgramPid()), std::vector<std::string>{});
  session->Key("Escape");  // Deckrun's table is empty: Esc leaves it
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Jones  4/05/93, 7:00pm")) << session->Describe();
  // Sermora has its files open again.
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  session->Type("After Deckrun");
  session->Key(kCtrlEnter);
  // The blank category opens the category table: choosing the one there is completes the form
  // that Ctrl-Enter was finishing.
  ASSERT_TRUE(session->WaitFor("Change    Delete")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Change    Delete")) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ExportRows("TAPES.DAT").size() == 2; }))
      << Export("TAPES.DAT");
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

}  // namespace
}  // namespace e2e
