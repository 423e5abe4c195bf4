#include "platform/screen/field_editor.h"

#include <algorithm>
#include <utility>

#include "platform/keys/keycodes.h"

namespace screen {

FieldEditor::FieldEditor(Picture picture) : picture_(std::move(picture)) {
  text_.assign(static_cast<size_t>(picture_.width), ' ');
}

void FieldEditor::Start(const std::string& text) {
  text_ = text.substr(0, static_cast<size_t>(picture_.width));
  text_.resize(static_cast<size_t>(picture_.width), ' ');
  cursor_ = 0;
  fresh_ = true;
  if (picture_.kind == Picture::Kind::Pattern) {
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

void FieldEditor::ShowPattern() {
  std::string shown = picture_.pattern;
  int next = static_cast<int>(digits_.size()) - 1;
  for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
    if (shown[i] == '#') shown[i] = next >= 0 ? digits_[next--] : ' ';
  }
  text_ = shown;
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
      if (fresh_ && cursor_ == 0) text_.assign(static_cast<size_t>(width), ' ');
      if (cursor_ >= width) return Result::Refused;
      if (insert_mode) {
        if (text_.back() != ' ') return Result::Refused;  // nothing may fall off the end
        text_.pop_back();
        text_.insert(text_.begin() + cursor_, static_cast<char>(key));
      } else {
        text_[static_cast<size_t>(cursor_)] = static_cast<char>(key);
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
