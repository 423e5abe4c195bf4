/*
 * Finds the folder of the running executable by trying its sources in a fixed order until one
 * yields a folder. RunningProgramSources collects what the system reports, and FindProgramFolder
 * decides on that alone, reaching the file system only through the two callbacks it is handed.
 */
#include "platform/dos/program_folder.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#ifndef INSTALLED_PROGRAM_FOLDERS
#define INSTALLED_PROGRAM_FOLDERS ""
#endif

namespace dos {
namespace {

// "/opt/bin/prog" gives "/opt/bin" and "/prog" gives "/". A bare name gives "", which the search
// takes as no answer.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Keeps the order of first appearance and drops empty parts and repeats: "/a::/b:/a" gives "/a",
// "/b".
std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> folders;
  std::istringstream in(list);
  std::string folder;
  while (std::getline(in, folder, ':')) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

}  // namespace

std::string FindProgramFolder(const ProgramFolderSources& sources) {
  if (!sources.proc_executable.empty()) {
    std::string folder = FolderOf(sources.proc_executable);
    if (!folder.empty()) return folder;
  }
  if (!sources.started_as.empty() && sources.resolve) {
    // Links are resolved before the name is cut off, so a program started through a link yields
    // the folder of the link's target.
    std::string folder = FolderOf(sources.resolve(sources.started_as));
    if (!folder.empty()) return folder;
  }
  for (const std::string& folder : sources.installed_folders) {
    if (sources.holds_program && sources.holds_program(folder)) return folder;
  }
  return std::string();
}

ProgramFolderSources RunningProgramSources() {
  const std::string program_name = program_invocation_short_name;
  ProgramFolderSources sources;
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating zero, so the length bounds the copy; a failure returns -1 and
  // leaves the source empty.
  if (length > 0) sources.proc_executable.assign(buffer, static_cast<size_t>(length));
  // The kernel keeps the path given to execve, which the shell makes from PATH.
  if (const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
    sources.started_as = started;
  }
  sources.installed_folders = SplitFolders(INSTALLED_PROGRAM_FOLDERS);
  sources.resolve = ResolvedPath;
  // The name is captured by value because the callback outlives this function.
  sources.holds_program = [program_name](const std::string& folder) {
    return ::access((folder + "/" + program_name).c_str(), X_OK) == 0;
  };
  return sources;
}

std::string RunningProgramFolder() { return FindProgramFolder(RunningProgramSources()); }

}  // namespace dos
