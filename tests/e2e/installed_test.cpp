// The programs as installed: the links in bin, the help files found beside the programs from any
// working folder, and Sermora finding the DECKRUN launcher there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eInstalled : public EndToEnd {
 protected:
  void SetUp() override {
    if (!ProgramBuilt("sermora") || !ProgramBuilt("deckrung") || !ProgramBuilt("DECKRUN")) {
      GTEST_SKIP() << "the programs are not all built";
    }
    prefix_ = scratch() + "/usr";
    std::string command = std::string(E2E_CMAKE) + " --install '" + E2E_BUILD_DIR + "' --prefix '" +
                          prefix_ + "' > '" + scratch() + "/install.log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(scratch() + "/install.log");
  }
  std::string prefix_;
};

// One case: every install writes the build's install manifest, so two would race.
TEST_F(E2eInstalled, EverythingIsInPlaceAndFoundBesideTheInstalledPrograms) {
  namespace fs = std::filesystem;
  for (const char* file :
       {"bin/sermora", "bin/deckrung", "bin/recfile", "lib/sermora/sermora",
        "lib/sermora/deckrung", "lib/sermora/DECKRUN", "lib/sermora/recfile",
        "lib/sermora/SERMORA.HLP", "lib/sermora/DECKRUNG.HLP", "share/man/man1/sermora.1.gz",
        "share/man/man1/deckrung.1.gz", "share/man/man1/recfile.1.gz",
        "share/doc/sermora/copyright", "share/doc/sermora/changelog.gz",
        "share/doc/sermora/README.md"}) {
    EXPECT_TRUE(fs::exists(prefix_ + "/" + file)) << file << " is not installed";
  }
  EXPECT_TRUE(fs::is_symlink(prefix_ + "/bin/sermora"));

  // The working folder holds no help file: it comes from the program folder.
  WriteFile(WorkFile("CHECKAKA"), "");
  auto session = StartAt(prefix_ + "/bin/sermora", {});
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  session->Key("F1");
  EXPECT_TRUE(session->WaitFor("Tape form")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Tape form")) << session->Describe();
  session->Type("Easter Sunrise");
  session->Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  // The blank category opens the empty category table; add the category there.
  ASSERT_TRUE(session->WaitFor("Select")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Category will be Added")) << session->Describe();
  session->Type("Youth");
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Category will be Added")) << session->Describe();
  // Back in the table with the new category: Enter chooses it for the tape.
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the service time")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();

  // laUncher: DECKRUN is found in the program folder, not on PATH.
  session->Key("M-u");
  ASSERT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Report will be Added")) << session->Describe();
  session->Key("F1");
  EXPECT_TRUE(session->WaitFor("Deckrun: the report menu")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Deckrun: the report menu")) << session->Describe();
  session->Key("Escape");  // cancels the form
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("Escape");  // leaves Deckrun
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

}  // namespace
}  // namespace e2e
