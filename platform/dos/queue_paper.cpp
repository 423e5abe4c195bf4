/*
 * Runs lpoptions for a queue, finds the starred default among its page-size choices and turns that
 * name into Letter or A4. The child writes to a temporary file that is read only after it has
 * ended, so one time limit covers the run. A missing program, a failed run or another paper all
 * end as nullopt.
 */
#include "platform/dos/queue_paper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/dos/child_process.h"

namespace dos {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // for which it is undefined.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// What the command wrote to its standard output, "" when it did not end well in time.
std::string OutputOf(std::vector<std::string> argv, const Environment& environment) {
  // A file, not a pipe: a full pipe would block the child while this side only waits for its exit.
  std::unique_ptr<FILE, int (*)(FILE*)> said(std::tmpfile(), std::fclose);
  if (!said) return "";
  const int said_fd = fileno(said.get());
  fcntl(said_fd, F_SETFD, FD_CLOEXEC);
  const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  ChildLaunch launch;
  launch.argv = std::move(argv);
  launch.environment = environment.Variables();
  launch.stdin_fd = nothing;
  launch.stdout_fd = said_fd;
  launch.stderr_fd = nothing;
  launch.own_process_group = true;
  int start_error = 0;
  const pid_t child = StartChild(launch, start_error);
  if (nothing >= 0) close(nothing);
  if (child < 0) return "";
  std::optional<ChildExit> exit = WaitForChildWithin(child, kQueuePaperWaitMs);
  if (!exit) {
    StopChild(child, /*own_process_group=*/true);
    return "";
  }
  if (!exit->Succeeded()) return "";
  std::string output;
  char buffer[4096];
  off_t at = 0;
  // pread brings its own offset, so it starts at 0 wherever the child's writes left the file
  // position. Reading stops once 1 MiB is taken.
  for (ssize_t got; (got = pread(said_fd, buffer, sizeof buffer, at)) > 0 && at < 1 << 20;) {
    output.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return output;
}

}  // namespace

std::optional<pdf::PageLayout> SheetOfPaperName(std::string_view name) {
  std::string paper = Lower(name);
  // The cut also shortens "na_letter_8.5x11in" to "na_letter_8", which is why the long names are
  // matched by prefix.
  paper = paper.substr(0, paper.find('.'));  // "A4.Borderless", "Letter.FB"
  if (paper == "a4" || paper.starts_with("iso_a4_")) return pdf::PageLayout::A4;
  if (paper == "letter" || paper.starts_with("na_letter_")) return pdf::PageLayout::Letter;
  return std::nullopt;
}

std::optional<pdf::PageLayout> QueueDefaultSheet(const std::string& queue,
                                                 const Environment& environment) {
  const std::string lpoptions = FindProgram("lpoptions", environment.Variable("PATH").value_or(""));
  if (lpoptions.empty()) return std::nullopt;
  std::vector<std::string> argv = {lpoptions};
  if (!queue.empty()) argv.insert(argv.end(), {"-p", queue});
  argv.push_back("-l");
  // Lines such as "PageSize/Media Size: Letter *A4 Legal": the default carries the star.
  std::istringstream lines(OutputOf(std::move(argv), environment));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string option = Lower(line.substr(0, line.find_first_of("/:")));
    if (option != "pagesize" && option != "media") continue;
    std::istringstream choices(line.substr(colon + 1));
    for (std::string choice; choices >> choice;) {
      // The first starred choice decides, even when its paper gives nullopt; a lone "*" is passed
      // over.
      if (choice.size() > 1 && choice[0] == '*') return SheetOfPaperName(choice.substr(1));
    }
  }
  return std::nullopt;
}

}  // namespace dos
