// Label printing from the main screen: the copies box, then the label bytes for an Epson
// ESC/P printer delivered unchanged to the destination that PRN names (a file or a command).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

std::string Blanks(size_t count) { return std::string(count, ' '); }

// One copy of the label of the tape seeded below, written out byte by byte: 241 bytes.
std::string ExpectedLabel() {
  const std::string esc = "\x1b";
  std::string title = Blanks(14) + "Easter Sunrise" + Blanks(14);            // 42
  std::string speaker = Blanks(20) + "Jones  4/11/93, 6:30am" + Blanks(20);  // 62
  std::string church = Blanks(11) + "First Baptist Church" + Blanks(11);     // 42
  std::string block;
  block += esc + "l" + std::string(1, '\x0b');
  block += "\n\r";
  block += esc + "M" + " " + title;
  block += esc + "P" + "\n\r";
  block += esc + "\x0f" + " " + speaker + " " + "\x12";
  block += "\n\n\r";
  block += esc + "M" + Blanks(4) + "Set" + Blanks(31) + "1 " + "/" + "2 ";
  block += esc + "P" + "\n\n\n\n\r";
  block += esc + "M" + esc + "E" + " " + church;
  block += esc + "P" + esc + "F" + "\n\n\n\r";
  block += esc + "@" + "\r\n\r";
  return "\r\r" + block + "\r\r\r";
}

class E2eLabelPrinting : public EndToEnd {
 protected:
  void SeedTheTape() {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedChurchName("First Baptist Church");
    SeedTapes({{DayNumber(1993, 4, 11), "6:30am", "Jones", "Easter Sunrise", "Youth", "1", "2"}});
  }

  // Opens the copies box from the menu (by the Alt letter or a click on "Labels").
  static void AskForLabels(const TmuxTerminal& session, bool by_mouse) {
    if (by_mouse) {
      session.Click(1, 44);
    } else {
      session.Key("M-l");
    }
  }
};

struct Destination {
  const char* name;
  bool through_command;  // PRN is "|command" instead of a file path
  bool by_mouse;
};

void PrintTo(const Destination& destination, std::ostream* out) { *out << destination.name; }

class E2eLabelDestination : public E2eLabelPrinting,
                            public ::testing::WithParamInterface<Destination> {};

TEST_P(E2eLabelDestination, TwoCopiesArriveByteForByte) {
  SeedTheTape();
  std::string printed = scratch() + "/printed.bin";
  StartOptions options;
  options.environment["PRN"] = GetParam().through_command ? "|cat >> '" + printed + "'" : printed;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Jones  4/11/93, 6:30am")) << session->Describe();
  AskForLabels(*session, GetParam().by_mouse);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Type("2");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("How many copies?:")) << session->Describe();
  ASSERT_EQ(ExpectedLabel().size(), 241u);
  std::string expected = ExpectedLabel() + ExpectedLabel();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadFile(printed).size() >= expected.size(); }))
      << ReadFile(printed).size() << " bytes printed";
  EXPECT_EQ(ReadFile(printed), expected);
  // The program is still at work on its main screen.
  EXPECT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eLabelDestination,
                         ::testing::Values(Destination{"FileByAltLetter", false, false},
                                           Destination{"CommandByClick", true, true}),
                         [](const ::testing::TestParamInfo<Destination>& info) {
                           return info.param.name;
                         });

TEST_F(E2eLabelPrinting, NoCopiesOrEscapeSendNothing) {
  SeedTheTape();
  std::string printed = scratch() + "/printed.bin";
  StartOptions options;
  options.environment["PRN"] = printed;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  AskForLabels(*session, false);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Type("0");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("How many copies?:")) << session->Describe();
  AskForLabels(*session, false);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("How many copies?:")) << session->Describe();
  // One real copy afterwards shows that the destination works and was not written before.
  AskForLabels(*session, false);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Type("1");
  session->Key("Enter");
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadFile(printed).size() >= 241; }));
  EXPECT_EQ(ReadFile(printed), ExpectedLabel());
}

TEST_F(E2eLabelPrinting, APrinterThatFailsOffersRetryAndNothingIsLost) {
  SeedTheTape();
  // The destination's folder is not there yet, as with a printer that is switched off.
  std::string folder = scratch() + "/spool";
  std::string printed = folder + "/label.prn";
  StartOptions options;
  options.environment["PRN"] = printed;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  AskForLabels(*session, false);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Type("1");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Printer Error")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Retry")) << session->Describe();
  // The user switches the printer on and retries: the whole label arrives once.
  std::filesystem::create_directories(folder);
  session->Type("R");
  ASSERT_TRUE(session->WaitForGone("Printer Error")) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadFile(printed).size() >= 241; }));
  EXPECT_EQ(ReadFile(printed), ExpectedLabel());

  // Fail gives up on the job and Sermora goes on.
  std::filesystem::remove_all(folder);
  AskForLabels(*session, false);
  ASSERT_TRUE(session->WaitFor("How many copies?:")) << session->Describe();
  session->Type("1");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Printer Error")) << session->Describe();
  session->Type("F");
  ASSERT_TRUE(session->WaitForGone("Printer Error")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  session->Key("IC");
  EXPECT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
}

}  // namespace
}  // namespace e2e
