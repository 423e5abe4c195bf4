// Sermora as built for the end-to-end cases that watch the screen blanker on a real terminal:
// the blanker comes after a few idle seconds instead of five minutes. Not installed.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/blanker.h"
#include "platform/term/ncurses/ncurses_backend.h"
#include "sermora/sermora_program.h"

namespace {
constexpr int32_t kQuickBlankDelaySeconds = 12;
}  // namespace

int main() {
  framework::SetBlankDelaySeconds(kQuickBlankDelaySeconds);
  std::string error;
  std::unique_ptr<term::NcursesBackend> terminal = term::NcursesBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "sermora: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  return sermora::SERMORA(*terminal);
}
