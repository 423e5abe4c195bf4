/*
 * Centres by trimming the blanks on both sides and padding what is left.
 */
#include "framework/center_text.h"

namespace framework {

std::string CenteredText(std::string_view text, std::size_t width) {
  std::string_view cut = text.substr(0, width);
  std::size_t first = cut.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(width, ' ');
  std::string_view body = cut.substr(first);
  body = body.substr(0, body.find_last_not_of(' ') + 1);
  // The cut text never exceeds width, so nothing underflows: "abc" in 10 gets 4 blanks before and
  // 3 after.
  std::size_t shift = (width - body.size() + 1) / 2;
  std::string result(shift, ' ');
  result.append(body);
  result.resize(width, ' ');
  return result;
}

}  // namespace framework
