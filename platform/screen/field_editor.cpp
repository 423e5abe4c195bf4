#include "platform/screen/field_editor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/keys/keycodes.h"

namespace screen {

FieldEditor::FieldEditor(Picture picture, int most_typed)
    : picture_(std::move(picture)), most_typed_(most_typed) {
  text_.assign(static_cast<size_t>(picture_.width), ' ');
}

void FieldEditor::Start(const std::string& text) {
  text_ = text.substr(0, static_cast<size_t>(picture_.width));
  text_.resize(static_cast<size_t>(picture_.width), ' ');
  cursor_ = 0;
  fresh_ = true;
  if (picture_.kind == Picture::Kind::Pattern) {
    // Only the digits are kept, less leading zeros: "00/75" gives 75, and text with zeros alone or
    // no digits gives an empty list.
    digits_.clear();
    for (char c : text_) {
      if (c >= '0' && c <= '9') digits_.push_back(c);
    }
    // A value fills from the right; leading zeros of the stored number are not typed digits.
    digits_.erase(0, std::min(digits_.find_first_not_of('0'), digits_.size()));
    ShowPattern();
  }
}

int FieldEditor::cursor_column() const {
  if (picture_.kind == Picture::Kind::Pattern) return std::max(picture_.width - 1, 0);
  return std::clamp(cursor_, 0, std::max(picture_.width - 1, 0));
}

int FieldEditor::TypedCount() const {
  return static_cast<int>(
      std::count_if(text_.begin(), text_.end(), [](char c) { return c != ' '; }));
}

int FieldEditor::LastUsed() const {
  const size_t last = text_.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

bool FieldEditor::Accepts(int key) const {
  if (!key::IsPrintable(key)) return false;
  const char c = static_cast<char>(key);
  switch (picture_.kind) {
    case Picture::Kind::Text:
      return key != 127;
    case Picture::Kind::Number:
      return (c >= '0' && c <= '9') || c == ' ' || (c == '-' && picture_.may_be_negative);
    case Picture::Kind::Date:
      return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == ' ';
    case Picture::Kind::Pattern:
      return c >= '0' && c <= '9';
  }
  return false;
}

// Fills from the right; other pattern characters stay and spare slots turn blank. Digits 123 in
// ##/## show as " 1/23".
void FieldEditor::ShowPattern() {
  std::string shown = picture_.pattern;
  int next = static_cast<int>(digits_.size()) - 1;
  for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
    if (shown[i] == '#') shown[i] = next >= 0 ? digits_[next--] : ' ';
  }
  text_ = shown;
}

// A separator typed in a pattern of digit groups (##/##/##) ends the group being typed: its
// digits are moved to the group's right with leading zeros ("6-" is 06), so 6-5-26 is 06/05/26.
// After a whole group it changes nothing; before any digit, in a pattern of one group, or in the
// last group, it is refused.
bool FieldEditor::CompleteDigitGroup() {
  if (fresh_) return false;  // no digit typed yet
  std::vector<int> groups(1, 0);
  for (char c : picture_.pattern) {
    if (c == '#') {
      ++groups.back();
    } else if (groups.back() != 0) {
      groups.push_back(0);
    }
  }
  if (groups.back() == 0) groups.pop_back();
  const int typed = static_cast<int>(digits_.size());
  if (typed == 0) return false;
  int start = 0;
  for (size_t g = 0; g + 1 < groups.size(); ++g) {
    const int end = start + groups[g];
    if (typed <= end) {
      digits_.insert(static_cast<size_t>(start), static_cast<size_t>(end - typed), '0');
      return true;
    }
    start = end;
  }
  return false;
}

FieldEditor::Result FieldEditor::PatternKey(int key) {
  switch (key) {
    case key::Backspace:
      if (digits_.empty()) return Result::Refused;
      digits_.pop_back();
      break;
    case key::Del:
      digits_.clear();
      break;
    case key::Left:
    case key::Right:
    case key::Home:
    case key::End:
      break;  // the cursor keeps to the right end of a pattern
    case '-':
    case '/':
    case '.':
      if (!CompleteDigitGroup()) return Result::Refused;
      break;
    default:
      if (!key::IsPrintable(key)) return Result::NotEditing;
      if (!Accepts(key)) return Result::Refused;
      if (fresh_) digits_.clear();
      if (static_cast<int>(digits_.size()) >= picture_.digit_slots) return Result::Refused;
      digits_.push_back(static_cast<char>(key));
      break;
  }
  fresh_ = false;
  ShowPattern();
  return Result::Edited;
}

// A date of two-digit years shows 8 characters, so "12/25/2026" would lose its last two digits.
// When a digit comes after a full mm/dd/yy, the separators go and month and day take two digits
// each ("12/25/20" becomes "1225202"): the year keeps all its digits and reads as typed.
bool FieldEditor::MakeRoomForYearDigit(int key) {
  if (picture_.kind != Picture::Kind::Date || key < '0' || key > '9') return false;
  std::vector<std::string> parts(1);
  for (char c : text_) {
    if (c == '/' || c == '-' || c == '.') {
      parts.emplace_back();
    } else if (c >= '0' && c <= '9') {
      parts.back().push_back(c);
    } else {
      return false;
    }
  }
  if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 2 || parts[1].empty() ||
      parts[1].size() > 2 || parts[2].size() < 2) {
    return false;
  }
  std::string compact;
  for (int i = 0; i < 2; ++i) compact += std::string(2 - parts[i].size(), '0') + parts[i];
  compact += parts[2];
  if (static_cast<int>(compact.size()) >= picture_.width) return false;
  cursor_ = static_cast<int>(compact.size());
  compact.resize(static_cast<size_t>(picture_.width), ' ');
  text_ = compact;
  return true;
}

FieldEditor::Result FieldEditor::Key(int key, bool insert_mode) {
  if (picture_.kind == Picture::Kind::Pattern) return PatternKey(key);
  const int width = picture_.width;
  switch (key) {
    case key::Left:
      cursor_ = std::max(std::min(cursor_, width - 1) - 1, 0);
      break;
    case key::Right:
      cursor_ = std::min(cursor_ + 1, width - 1);
      break;
    case key::Home:
      cursor_ = 0;
      break;
    case key::End:
      cursor_ = std::min(LastUsed(), width);
      break;
    case key::Backspace:
      if (cursor_ == 0) return Result::Refused;
      --cursor_;
      text_.erase(static_cast<size_t>(cursor_), 1);
      text_.push_back(' ');
      break;
    case key::Del:
      if (cursor_ >= width) return Result::Refused;
      text_.erase(static_cast<size_t>(cursor_), 1);
      text_.push_back(' ');
      break;
    default: {
      if (!key::IsPrintable(key)) return Result::NotEditing;
      if (!Accepts(key)) return Result::Refused;
      const std::string before = text_;
      const int cursor_before = cursor_;
      if (fresh_ && cursor_ == 0) text_.assign(static_cast<size_t>(width), ' ');
      if (cursor_ >= width && !MakeRoomForYearDigit(key)) {
        text_ = before;
        return Result::Refused;
      }
      if (insert_mode) {
        if (text_.back() != ' ') return Result::Refused;  // nothing may fall off the end
        text_.pop_back();
        text_.insert(text_.begin() + cursor_, static_cast<char>(key));
      } else {
        text_[static_cast<size_t>(cursor_)] = static_cast<char>(key);
      }
      if (most_typed_ > 0 && TypedCount() > most_typed_) {
        text_ = before;
        cursor_ = cursor_before;
        return Result::Refused;
      }
      ++cursor_;
      break;
    }
  }
  fresh_ = false;
  return Result::Edited;
}

bool FieldEditor::Paste(std::string_view text, bool insert_mode) {
  bool all_taken = true;
  bool gap = false;  // a line break or tab since the last character
  bool started = false;
  for (char c : text) {
    const int code = static_cast<unsigned char>(c);
    if (code == '\r' || code == '\n' || code == '\t') {
      gap = started;
      continue;
    }
    if (gap && Key(' ', insert_mode) != Result::Edited) all_taken = false;
    gap = false;
    started = true;
    if (Key(code, insert_mode) != Result::Edited) all_taken = false;
  }
  return all_taken;
}

}  // namespace screen
