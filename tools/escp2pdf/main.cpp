// escp2pdf: see escp2pdf_command.h.
#include <iostream>

#include "tools/escp2pdf/escp2pdf_command.h"

int main(int argc, char** argv) {
  // Done before any stream is used; the command mixes no stdio calls with the standard streams.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return escp2pdf::Run(args, std::cin, std::cout, std::cerr);
}
