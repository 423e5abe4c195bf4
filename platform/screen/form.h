// Screen forms declared as data: the window's size and colours, its fixed texts and frames, its
// numbered fields and its mouse hot spots. OpenForm (open_form.h) brings a FormLayout to life.
//
// Fields are numbered 1, 2, ... in the order of the `fields` vector, which is also the order in
// which the cursor visits them; hidden fields count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/screen/screen.h"

namespace screen {

// How a field reaches its variable. Text pictures use the text pair, numeric pictures (numbers,
// dates, patterns) and point fields the number pair; a binding with only the other pair is
// converted (see ReadText and the calls below it).
struct Binding {
  std::function<std::string()> get_text;
  std::function<void(std::string_view)> set_text;
  std::function<int64_t()> get_number;
  std::function<void(int64_t)> set_number;
};

// Reading and storing through a binding. When the binding lacks the pair asked for, the other
// pair is used with a conversion (a number as its decimal digits; text to a number by its
// digits, 0 when it holds none); with neither, reading gives "" or 0 and storing does nothing.
std::string ReadText(const Binding& binding);
int64_t ReadNumber(const Binding& binding);
void StoreText(const Binding& binding, std::string_view text);
void StoreNumber(const Binding& binding, int64_t number);

// A std::string variable (stored blank-padded to width when width > 0).
Binding BindText(std::string& variable, int width = 0);
// A fixed-size blank-padded text in a buffer (a STRING field of a record buffer).
Binding BindChars(char* data, int size);
// A whole-number variable of any integer type.
template <typename Integer>
Binding BindNumber(Integer& variable) {
  return Binding{nullptr, nullptr, [&variable] { return static_cast<int64_t>(variable); },
                 [&variable](int64_t value) { variable = static_cast<Integer>(value); }};
}

enum class FieldKind {
  Entry,    // edited through its picture
  Display,  // shows its variable; the cursor passes over it
  Hidden,   // shows nothing; completes at once when the cursor reaches it
  Pause,    // shows nothing (or its fixed text); waits for one key, which ends it
  Choice,   // one of a list of option texts, chosen with Left and Right
  Point,    // the repeated-row field of a table: a bar over one of its rows
};

// An option of a choice field, at its own place in window coordinates.
struct ChoiceOption {
  std::string text;
  int row = 0, column = 0;
};

// The rows of a point field: row r (1-based) of the table shows row_text(r); row_count() rows
// are filled (the bar moves only over those). The bar shows the current row in bar_attr.
struct PointRows {
  int height = 0, width = 0;
  std::function<std::string(int row)> row_text;
  std::function<int()> row_count;
  uint8_t bar_attr = 0x70;
};

struct Field {
  FieldKind kind = FieldKind::Entry;
  int row = 0, column = 0;            // window coordinates of the first cell
  std::string picture;                // entry and display fields ("@S20", "@D1", ...)
  Binding value;                      // the variable; for a point field the current row
  uint8_t attr = 0;                   // 0: the window's colour
  uint8_t edit_attr = 0;              // while the cursor is in the field; 0: same as attr
  int most_typed = 0;                 // entry fields: the most characters typed (0: the width)
  std::vector<ChoiceOption> options;  // choice fields
  uint8_t chosen_attr = 0x70;         // the chosen option of a choice field
  PointRows rows;                     // point fields
};

// Field declarations for the common cases.
Field EntryField(int row, int column, std::string picture, Binding value, uint8_t attr = 0,
                 uint8_t edit_attr = 0);
Field DisplayField(int row, int column, std::string picture, Binding value, uint8_t attr = 0);
Field HiddenField();
Field PauseField(int row = 0, int column = 0);
Field ChoiceField(std::vector<ChoiceOption> options, Binding value, uint8_t attr = 0,
                  uint8_t chosen_attr = 0x70);
Field PointField(int row, int column, PointRows rows, Binding current_row, uint8_t attr = 0);

// Fixed parts of the window, drawn in the order declared (window coordinates; attr 0 = the
// window's colour).
struct FixedText {
  int row = 0, column = 0;
  std::string text;  // code page 437 bytes
  uint8_t attr = 0;
};
struct RepeatedChar {
  int row = 0, column = 0;
  uint8_t ch = ' ';
  int count = 0;
  bool vertical = false;
  uint8_t attr = 0;
};
struct FrameBox {
  Rect area;
  BoxStyle style = BoxStyle::Single;
  uint8_t attr = 0;
};
struct FilledArea {  // also how cells are blanked over a transparent part
  Rect area;
  uint8_t ch = ' ';
  uint8_t attr = 0;
};
using Decoration = std::variant<FixedText, RepeatedChar, FrameBox, FilledArea>;

// A clickable spot for the mouse kit (window coordinates); field 0 when it belongs to no field.
struct HotSpot {
  int row = 0, column = 0, height = 1, width = 0;
  int field = 0;
};

struct FormLayout {
  int row = 0, column = 0;  // where it opens on the screen; 0 = centred on that axis
  int height = kRows, width = kColumns;
  uint8_t attr = 0x07;
  bool clear = true;              // fill the window (not its transparent parts) when it opens
  std::vector<Rect> transparent;  // window coordinates
  std::vector<Decoration> decorations;
  std::vector<Field> fields;
  std::vector<HotSpot> hot_spots;
  // Called when an entry field refuses what was typed (a date that is none): the field is back
  // to its stored value and reason says why in a few words. Unset: the beep alone.
  std::function<void(int field, std::string_view reason)> refused;
};

// The width on screen of a field (its picture's width; the row width of a point field; 1 for a
// pause field; the span of its options for a choice field; 0 for a hidden field).
int FieldWidth(const Field& field);

}  // namespace screen
