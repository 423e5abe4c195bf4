// Help files: topics of plain text looked up by name (the format is in FORMAT.md beside this).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace help {

inline constexpr size_t kMaxFileBytes = 4u << 20;
inline constexpr size_t kMaxLineBytes = 1024;
inline constexpr size_t kMaxTopicLines = 5000;
inline constexpr size_t kMaxNameLength = 32;

struct Topic {
  std::string name;                // as written in the file (cut to kMaxNameLength)
  std::string title;               // the name when the file gives none
  std::vector<std::string> lines;  // tabs expanded, control bytes blanked, no line end
};

class HelpFile {
 public:
  // Reads the topics of a help file's text; whatever does not parse is skipped, never fatal.
  static HelpFile Parse(std::string_view text);
  // The topic of that name (letter case and surrounding blanks ignored); nullptr when absent.
  const Topic* Find(std::string_view name) const;
  const std::vector<Topic>& Topics() const { return topics_; }

 private:
  std::vector<Topic> topics_;
};

// The path of the help file `name`: in the working directory, else in `program_folder` (skipped
// when empty); each place tries the name as given, in lower case, then in upper case. nullopt
// when it is in neither place. A name with a slash is taken as the path it is.
std::optional<std::string> LocateHelpFile(const std::string& name,
                                          const std::string& program_folder);

// Reads and parses the file at path (at most kMaxFileBytes of it). nullopt when it cannot be
// read.
std::optional<HelpFile> LoadHelpFile(const std::string& path);

// The lines wrapped to `width` columns (width >= 1): at the last blank that fits, or cut at the
// width when a word is longer; trailing blanks of each piece removed. Empty lines stay.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, size_t width);

}  // namespace help
