// A help file of arbitrary bytes: every topic it yields can be found by its name, shows no
// control bytes, and wraps into lines no wider than the window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/help/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t width = data[0] % 78 + 1;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  help::HelpFile file = help::HelpFile::Parse(text);
  for (const help::Topic& topic : file.Topics()) {
    fuzz::Require(topic.name.size() <= help::kMaxNameLength, "a topic name is too long");
    fuzz::Require(topic.lines.size() <= help::kMaxTopicLines, "a topic has too many lines");
    fuzz::Require(file.Find(topic.name) != nullptr, "a topic cannot be found by its own name");
    for (const std::string& line : topic.lines) {
      for (unsigned char c : line) {
        fuzz::Require(c >= 32 && c != 127, "a control byte reached the help text");
      }
    }
    for (const std::string& piece : help::WrapLines(topic.lines, width)) {
      fuzz::Require(piece.size() <= width, "a wrapped line is wider than the window");
    }
  }
  (void)file.Find(text.substr(0, std::min<size_t>(text.size(), 40)));
  return 0;
}
