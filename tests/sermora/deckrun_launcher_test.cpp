// The DECKRUN launcher starts the deckrung installed beside it, in the caller's working folder,
// with the caller's arguments; without one it says so and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sermora_folder.h"

namespace sermora_test {
namespace {

namespace fs = std::filesystem;

// Gives the command's exit status, or -1 if the shell did not exit normally, a value no real exit
// status can equal.
int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DeckrunLauncher, StartsTheDeckrungBesideItInTheCallersFolder) {
  WorkingFolder folder;
  const fs::path bin = folder.path() / "installed";
  const fs::path data = folder.path() / "data";
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::copy_file(fs::path(SERMORA_BIN_DIR) / "DECKRUN", bin / "DECKRUN");
  {
    // The inner block closes the script before it is run. It records its folder and arguments,
    // then exits with 7, which the launcher must pass on.
    std::ofstream stand_in(bin / "deckrung");
    stand_in << "#!/bin/sh\npwd -P > started.txt\necho \"$@\" >> started.txt\nexit 7\n";
  }
  fs::permissions(bin / "deckrung", fs::perms::owner_all);

  EXPECT_EQ(RunShell("cd '" + data.string() + "' && '" + (bin / "DECKRUN").string() + "' one two"),
            7);
  // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
  // too.
  EXPECT_EQ(folder.Read("data/started.txt"), fs::canonical(data).string() + "\none two\n");
}

TEST(DeckrunLauncher, SaysSoWhenDeckrungIsMissing) {
  WorkingFolder folder;
  fs::copy_file(fs::path(SERMORA_BIN_DIR) / "DECKRUN", folder.path() / "DECKRUN");
  EXPECT_EQ(RunShell("'" + (folder.path() / "DECKRUN").string() + "' 2> '" +
                     (folder.path() / "error.txt").string() + "'"),
            127);
  // A shell that could not find DECKRUN itself would also give 127, so the message shows that the
  // launcher ran and reported the failure.
  EXPECT_NE(folder.Read("error.txt").find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace sermora_test
