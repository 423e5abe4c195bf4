/*
 * Builds the field descriptions of a form and moves values between them and program variables. The
 * Bind functions wrap a variable in closures; the Read and Store functions call these, converting
 * when only the other pair is present. The field builders set what their kind uses and leave the
 * rest at its defaults, and FieldWidth measures a field from those same members.
 */
#include "platform/screen/form.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/screen/picture.h"

namespace screen {

namespace {

// Skips leading blanks, takes one sign and stops at the first character that is no digit: " -42x"
// gives -42.
int64_t NumberInText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t value = 0;
  // At most 18 digits are taken, since any 18-digit number fits in int64_t; further ones are
  // ignored.
  for (size_t i = 0; i < text.size() && i < 18 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

// The text pair comes first here and the number pair in ReadNumber, so a binding with both is read
// without conversion.
std::string ReadText(const Binding& binding) {
  if (binding.get_text) return binding.get_text();
  if (binding.get_number) return std::to_string(binding.get_number());
  return {};
}

int64_t ReadNumber(const Binding& binding) {
  if (binding.get_number) return binding.get_number();
  if (binding.get_text) return NumberInText(binding.get_text());
  return 0;
}

void StoreText(const Binding& binding, std::string_view text) {
  if (binding.set_text) {
    binding.set_text(text);
  } else if (binding.set_number) {
    binding.set_number(NumberInText(text));
  }
}

void StoreNumber(const Binding& binding, int64_t number) {
  if (binding.set_number) {
    binding.set_number(number);
  } else if (binding.set_text) {
    binding.set_text(std::to_string(number));
  }
}

// Holds a reference, so the variable must outlive the binding. With a width, longer text is cut as
// well as shorter text padded.
Binding BindText(std::string& variable, int width) {
  return Binding{[&variable] { return variable; },
                 [&variable, width](std::string_view text) {
                   variable.assign(text);
                   if (width > 0) variable.resize(static_cast<size_t>(width), ' ');
                 },
                 nullptr, nullptr};
}

// Keeps the bare pointer, so the buffer must outlive the binding. Reading returns all size bytes,
// padding included, and storing writes no NUL.
Binding BindChars(char* data, int size) {
  return Binding{[data, size] { return std::string(data, static_cast<size_t>(size)); },
                 [data, size](std::string_view text) {
                   const size_t n = std::min(text.size(), static_cast<size_t>(size));
                   std::memcpy(data, text.data(), n);
                   std::memset(data + n, ' ', static_cast<size_t>(size) - n);
                 },
                 nullptr, nullptr};
}

Field EntryField(int row, int column, std::string picture, Binding value, uint8_t attr,
                 uint8_t edit_attr) {
  Field f;
  f.kind = FieldKind::Entry;
  f.row = row;
  f.column = column;
  f.picture = std::move(picture);
  f.value = std::move(value);
  f.attr = attr;
  f.edit_attr = edit_attr;
  return f;
}

Field DisplayField(int row, int column, std::string picture, Binding value, uint8_t attr) {
  Field f = EntryField(row, column, std::move(picture), std::move(value), attr, 0);
  f.kind = FieldKind::Display;
  return f;
}

Field HiddenField() {
  Field f;
  f.kind = FieldKind::Hidden;
  return f;
}

Field PauseField(int row, int column) {
  Field f;
  f.kind = FieldKind::Pause;
  f.row = row;
  f.column = column;
  return f;
}

Field ChoiceField(std::vector<ChoiceOption> options, Binding value, uint8_t attr,
                  uint8_t chosen_attr) {
  Field f;
  f.kind = FieldKind::Choice;
  f.options = std::move(options);
  // Reads f.options because the parameter has just been moved from. The first option's place
  // becomes the field's.
  if (!f.options.empty()) {
    f.row = f.options.front().row;
    f.column = f.options.front().column;
  }
  f.value = std::move(value);
  f.attr = attr;
  f.chosen_attr = chosen_attr;
  return f;
}

Field PointField(int row, int column, PointRows rows, Binding current_row, uint8_t attr) {
  Field f;
  f.kind = FieldKind::Point;
  f.row = row;
  f.column = column;
  f.rows = std::move(rows);
  f.value = std::move(current_row);
  f.attr = attr;
  return f;
}

int FieldWidth(const Field& field) {
  switch (field.kind) {
    case FieldKind::Hidden:
      return 0;
    case FieldKind::Pause:
      return 1;
    case FieldKind::Point:
      return field.rows.width;
    case FieldKind::Choice: {
      int right = field.column;
      for (const ChoiceOption& o : field.options) {
        // Only options on the first one's row widen the span: "Yes" at column 10 and "No" at
        // column 16 end at 13 and 18, giving 18 - 10 = 8.
        if (o.row == field.row) {
          right = std::max(right, o.column + static_cast<int>(o.text.size()));
        }
      }
      return right - field.column;
    }
    case FieldKind::Entry:
    case FieldKind::Display:
      break;
  }
  // A picture that cannot be parsed gives width 0.
  const auto picture = ParsePicture(field.picture);
  return picture ? picture->width : 0;
}

}  // namespace screen
