// The folder the running program was installed in, where its help files and the DECKRUN
// launcher sit beside it. Found through /proc when it is mounted, else through the path the
// program was started with (links resolved), else the folder the build installs into.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dos {

// What the search looks at, so a test can take each source away.
struct ProgramFolderSources {
  std::string proc_executable;  // what /proc/self/exe names; "" without /proc
  std::string started_as;       // the path the program was started with; "" when unknown
  std::vector<std::string> installed_folders;  // the folders the build installs into
  // Resolves links and relative parts; "" when the path does not exist.
  std::function<std::string(const std::string&)> resolve;
  // True when the folder holds the running program (a file of its name).
  std::function<bool(const std::string& folder)> holds_program;
};

// The folder (no trailing slash) from the first source that gives one; "" when none does.
std::string FindProgramFolder(const ProgramFolderSources& sources);

// The sources of the running program.
ProgramFolderSources RunningProgramSources();

// The running program's folder: FindProgramFolder over RunningProgramSources.
std::string RunningProgramFolder();

}  // namespace dos
