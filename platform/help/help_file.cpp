/*
 * Finds a help file on disk, reads it in one go and cuts it into named topics, and separately
 * wraps topic text to a column width. Locating yields a path, loading hands the bytes to the
 * parser, and the parsed object then answers lookups by name from its own copies of the text. A
 * failure to locate or read gives nullopt, while odd text inside a file is merely skipped.
 */
#include "platform/help/help_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/text/letter_case.h"

namespace help {
namespace {

constexpr std::string_view kTopicMarker = "@topic";
constexpr size_t kTabWidth = 8;

// The result is a view into the argument, so it may be used only while that text lives.
std::string_view Trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A line as it is shown: tabs expanded, other control bytes blank, no carriage return.
std::string Displayable(std::string_view raw) {
  std::string shown;
  for (char c : raw) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      // Fills up to the next multiple of eight: after 3 bytes it adds 5 blanks, after 8 it adds a
      // full 8.
      shown.append(kTabWidth - shown.size() % kTabWidth, ' ');
    } else if (byte < 32 || byte == 127) {
      shown.push_back(' ');
    } else {
      shown.push_back(c);
    }
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

bool IsNameByte(char c) {
  // The cast keeps bytes from 128 up as name bytes; as a signed char they would be negative and
  // fail the test.
  unsigned char byte = static_cast<unsigned char>(c);
  return byte > 32 && byte != 127;
}

// "@topic NAME TITLE" gives name and title; false for any other line. A name is a run of bytes
// that show (no blank, no control byte), so it always matches itself when looked up.
bool ReadTopicLine(std::string_view line, std::string& name, std::string& title) {
  if (line.substr(0, kTopicMarker.size()) != kTopicMarker) return false;
  std::string_view rest = line.substr(kTopicMarker.size());
  // The marker must stand alone, so "@topics" is ordinary text.
  if (!rest.empty() && IsNameByte(rest[0])) return false;
  size_t name_start = 0;
  while (name_start < rest.size() && !IsNameByte(rest[name_start])) ++name_start;
  size_t name_end = name_start;
  while (name_end < rest.size() && IsNameByte(rest[name_end])) ++name_end;
  if (name_end == name_start) return false;
  // The cut comes after the true end of the name is known: of a 40-byte name 32 bytes are kept,
  // and the other 8 do not spill into the title.
  name = std::string(rest.substr(name_start, std::min(name_end - name_start, kMaxNameLength)));
  std::string shown_title = Displayable(rest.substr(name_end));
  std::string_view written_title = Trimmed(shown_title);
  title = written_title.empty() ? name : std::string(written_title);
  return true;
}

void DropBlankEdges(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  auto first_text = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return !line.empty(); });
  // When every line was blank the list is already empty here, and erasing the empty range does
  // nothing.
  lines.erase(lines.begin(), first_text);
}

bool IsReadableFile(const std::string& path) {
  return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string Cased(std::string text, int (*convert)(int)) {
  // The conversion functions are undefined for negative values other than EOF, hence the cast to
  // unsigned char first.
  for (char& c : text) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return text;
}

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  for (const std::string& variant : {name, Cased(name, [](int c) { return std::tolower(c); }),
                                     Cased(name, [](int c) { return std::toupper(c); })}) {
    // An empty folder leaves a relative path, which the system resolves against the working
    // directory.
    std::string path = folder.empty() ? variant : folder + "/" + variant;
    if (IsReadableFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace

// Works in two passes: first every topic is gathered with its lines, then blank edges are dropped
// and repeated names are weeded out.
HelpFile HelpFile::Parse(std::string_view text) {
  HelpFile file;
  Topic* current = nullptr;
  std::vector<Topic> topics;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes all that is left, and the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The limit counts raw bytes, before tabs are expanded, so a shown line can be longer.
    line = line.substr(0, kMaxLineBytes);

    std::string name, title;
    if (ReadTopicLine(line, name, title)) {
      topics.push_back({name, title, {}});
      // Adding a topic may move the whole vector, so the pointer is taken anew after each one.
      current = &topics.back();
      continue;
    }
    // Text before the first topic and lines past the limit are dropped, but reading goes on so
    // that later topics are still found.
    if (!current || current->lines.size() >= kMaxTopicLines) continue;
    // A doubled sign escapes the marker: "@@topic" is shown as "@topic".
    if (line.substr(0, 2) == "@@") line.remove_prefix(1);
    current->lines.push_back(Displayable(line));
  }
  for (Topic& topic : topics) {
    DropBlankEdges(topic.lines);
    bool seen = std::any_of(file.topics_.begin(), file.topics_.end(), [&](const Topic& kept) {
      return text::SameIgnoringCase(kept.name, topic.name);
    });
    // The first topic of a name wins, ignoring letter case, and the order of the file is kept.
    if (!seen) file.topics_.push_back(std::move(topic));
  }
  return file;
}

const Topic* HelpFile::Find(std::string_view name) const {
  std::string_view wanted = Trimmed(name);
  for (const Topic& topic : topics_) {
    // The pointer leads into this object's own list and is good only as long as that list is.
    if (text::SameIgnoringCase(topic.name, wanted)) return &topic;
  }
  return nullptr;
}

std::optional<std::string> LocateHelpFile(const std::string& name,
                                          const std::string& program_folder) {
  std::string wanted(Trimmed(name));
  if (wanted.empty()) return std::nullopt;
  // A path is tried exactly as given, with no case variants and no second folder.
  if (wanted.find('/') != std::string::npos) {
    return IsReadableFile(wanted) ? std::optional<std::string>(wanted) : std::nullopt;
  }
  if (auto here = FindInFolder("", wanted)) return here;
  if (!program_folder.empty()) return FindInFolder(program_folder, wanted);
  return std::nullopt;
}

std::optional<HelpFile> LoadHelpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the fail and end bits, which is normal here; only the bad
  // bit means a read error.
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return HelpFile::Parse(text);
}

std::vector<std::string> WrapLines(const std::vector<std::string>& lines, size_t width) {
  // With a width of 0 the loop below would cut nothing off and never end.
  if (width == 0) width = 1;
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    if (rest.empty()) wrapped.emplace_back();
    while (!rest.empty()) {
      if (rest.size() <= width) {
        wrapped.emplace_back(rest);
        break;
      }
      // One byte beyond the width is searched, so a word that just fits stays whole: "abc def" at
      // width 3 finds the blank at 3 and gives "abc" and "def".
      size_t cut = rest.substr(0, width + 1).find_last_of(' ');
      // A blank at position 0 would remove nothing from the line, so it is treated like a word
      // that is too long.
      if (cut == std::string_view::npos || cut == 0) cut = width;
      std::string piece(rest.substr(0, cut));
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      wrapped.push_back(std::move(piece));
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }
  return wrapped;
}

}  // namespace help
