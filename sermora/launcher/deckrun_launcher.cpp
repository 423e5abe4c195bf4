// DECKRUN: starts the report runner installed next to this launcher, in the current working
// folder, with the arguments it was given. Sermora runs it through the command interpreter.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/program_folder.h"

int main(int argc, char** argv) {
  const std::string folder = dos::RunningProgramFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "DECKRUN: cannot find the folder this launcher was installed in\n");
    return 127;
  }
  std::string program = folder + "/deckrung";
  std::vector<char*> arguments;
  arguments.push_back(program.data());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  execv(program.c_str(), arguments.data());
  std::fprintf(stderr, "DECKRUN: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 127;
}
