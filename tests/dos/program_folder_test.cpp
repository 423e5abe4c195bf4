// The programs' own folder, where help files and DECKRUN are found, with /proc and without.
#include "platform/dos/program_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolderTest, EachSourceStandsInWhenTheOneBeforeIsMissing) {
  auto sources = [](std::string proc, std::string started) {
    dos::ProgramFolderSources s;
    s.proc_executable = std::move(proc);
    s.started_as = std::move(started);
    s.installed_folders = {"/opt/missing/sermora", "/usr/lib/sermora"};
    s.resolve = [](const std::string& path) {
      // /usr/bin/sermora is a link into the program folder; "gone" does not exist.
      if (path == "/usr/bin/sermora") return std::string("/usr/lib/sermora/sermora");
      if (path == "gone") return std::string();
      return path;
    };
    s.holds_program = [](const std::string& folder) { return folder == "/usr/lib/sermora"; };
    return s;
  };
  struct Case {
    std::string proc, started, folder;
  };
  const Case cases[] = {
      {"/home/u/build/bin/sermora", "/usr/bin/sermora", "/home/u/build/bin"},
      {"", "/usr/bin/sermora", "/usr/lib/sermora"},  // no /proc: the start path, link resolved
      {"", "gone", "/usr/lib/sermora"},              // neither: the installed folder
      {"", "", "/usr/lib/sermora"},
      {"/sermora", "", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::FindProgramFolder(sources(c.proc, c.started)), c.folder)
        << c.proc << " | " << c.started;
  }
  dos::ProgramFolderSources nothing = sources("", "");
  nothing.holds_program = [](const std::string&) { return false; };
  EXPECT_EQ(dos::FindProgramFolder(nothing), "");
}

TEST(ProgramFolderTest, TheRunningTestFindsItsOwnFolderWithoutProc) {
  dos::ProgramFolderSources sources = dos::RunningProgramSources();
  ASSERT_FALSE(sources.proc_executable.empty());
  const std::string with_proc = dos::FindProgramFolder(sources);
  sources.proc_executable.clear();
  EXPECT_EQ(dos::FindProgramFolder(sources), with_proc);
}

}  // namespace
