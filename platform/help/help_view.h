// What the help window shows and how it scrolls, apart from drawing: the wrapped text of a topic
// (or a plain message when there is nothing to show), the first line in view, and the keys.
#pragma once

#include <string>
#include <vector>

#include "platform/help/help_file.h"

namespace help {

// The help window's place and size on the 80 by 25 screen (rows and columns 1-based), and the
// text area inside its frame (one blank column either side of the text). It takes the screen's
// full width, so lines of 76 columns show unwrapped.
inline constexpr int kWindowRow = 2;
inline constexpr int kWindowColumn = 1;
inline constexpr int kWindowRows = 23;
inline constexpr int kWindowColumns = 80;
inline constexpr int kTextRows = kWindowRows - 2;
inline constexpr int kTextColumns = kWindowColumns - 4;

class HelpView {
 public:
  // The topic's text wrapped to the text area.
  explicit HelpView(const Topic& topic);
  // A window that only says something (no file, no such topic).
  HelpView(std::string title, const std::vector<std::string>& message);

  // The text of `topic_name` from the help file `file_name`, or a message that says why there
  // is none: no help file named, the file not found where help files are looked for, or no
  // such topic in it.
  static HelpView ForTopic(const std::string& file_name, const std::string& topic_name,
                           const std::string& program_folder);

  // Acts on a key: Up/Down one line, PgUp/PgDn one window, Home/Ctrl-Home/Ctrl-PgUp the start,
  // End/Ctrl-End/Ctrl-PgDn the end. False for the keys that close the window (Esc, Enter,
  // Ctrl-Enter, F1 again); every other key is ignored and keeps it open.
  bool HandleKey(int key);

  const std::string& Title() const { return title_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The index of the first line in view; never past the last window-full.
  size_t Top() const { return top_; }
  // The lines in view, each blank-padded to the text width; kTextRows of them.
  std::vector<std::string> VisibleLines() const;
  // Whether there is text above or below the view (the frame shows it).
  bool MoreAbove() const { return top_ > 0; }
  bool MoreBelow() const { return top_ + kTextRows < lines_.size(); }

 private:
  size_t LastTop() const;
  std::string title_;
  std::vector<std::string> lines_;
  size_t top_ = 0;
};

}  // namespace help
