/*
 * Turns texts into the bytes of a line file, and offers the check for characters that would break
 * its line structure.
 */
#include "deckrun/line_file.h"

namespace deckrun {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string LineBytes(std::string_view text) {
  // The cut comes before the trimming, so blanks left at the end by the cut go too.
  std::string line(WithoutTrailingBlanks(text.substr(0, kLineWidth)));
  line += "\r\n";
  return line;
}

std::string LineFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += LineBytes(line);
  return bytes;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass for control characters
    // without this cast.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

}  // namespace deckrun
