/*
 * Turns a topic or a message into wrapped lines and keeps the index of the first one in view,
 * which keys move within bounds. The lines are fixed at construction, so scrolling changes only
 * that index. Each failure to find help becomes a view with a message, and the caller can show it
 * in the same way.
 */
#include "platform/help/help_view.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/keys/keycodes.h"

namespace help {

HelpView::HelpView(const Topic& topic)
    : title_(topic.title), lines_(WrapLines(topic.lines, kTextColumns)) {}

HelpView::HelpView(std::string title, const std::vector<std::string>& message)
    : title_(std::move(title)), lines_(WrapLines(message, kTextColumns)) {}

HelpView HelpView::ForTopic(const std::string& file_name, const std::string& topic_name,
                            const std::string& program_folder) {
  const std::string kTitle = "Help";
  if (file_name.find_first_not_of(' ') == std::string::npos) {
    return HelpView(kTitle, {"No help file has been named for this program."});
  }
  std::optional<std::string> path = LocateHelpFile(file_name, program_folder);
  // A file that is found but cannot be read ends in the same message as one that is missing.
  std::optional<HelpFile> file = path ? LoadHelpFile(*path) : std::nullopt;
  if (!file) {
    return HelpView(kTitle, {"The help file " + file_name + " was not found.", "",
                             "It is looked for in the working folder and in the folder of the "
                             "program."});
  }
  // The view makes its own wrapped copy, so the file may go away on return.
  if (const Topic* topic = file->Find(topic_name)) return HelpView(*topic);
  size_t end = topic_name.find_last_not_of(' ');
  std::string shown_name = end == std::string::npos ? std::string() : topic_name.substr(0, end + 1);
  return HelpView(kTitle, {shown_name.empty()
                               ? std::string("There is no help for this screen.")
                               : "There is no help for this screen (topic " + shown_name + ")."});
}

size_t HelpView::LastTop() const {
  // The size is compared first because the subtraction is unsigned. With 21 text rows, 30 lines
  // give 9 and 10 lines give 0.
  return lines_.size() > static_cast<size_t>(kTextRows) ? lines_.size() - kTextRows : 0;
}

bool HelpView::HandleKey(int pressed) {
  const size_t page = kTextRows;
  switch (pressed) {
    case key::Esc:
    case key::Enter:
    case key::CtrlEnter:
    case key::F(1):
      return false;
    case key::Up:
      if (top_ > 0) --top_;
      break;
    case key::Down:
      if (top_ < LastTop()) ++top_;
      break;
    case key::PgUp:
      top_ = top_ > page ? top_ - page : 0;
      break;
    case key::PgDn:
      top_ = std::min(top_ + page, LastTop());
      break;
    case key::Home:
    case key::CtrlHome:
    case key::CtrlPgUp:
      top_ = 0;
      break;
    case key::End:
    case key::CtrlEnd:
    case key::CtrlPgDn:
      top_ = LastTop();
      break;
    default:
      break;
  }
  return true;
}

std::vector<std::string> HelpView::VisibleLines() const {
  std::vector<std::string> visible;
  for (size_t row = 0; row < static_cast<size_t>(kTextRows); ++row) {
    std::string line = top_ + row < lines_.size() ? lines_[top_ + row] : std::string();
    // Rows past the end become full blank rows, so drawing them covers whatever stood there
    // before.
    line.resize(kTextColumns, ' ');
    visible.push_back(std::move(line));
  }
  return visible;
}

}  // namespace help
