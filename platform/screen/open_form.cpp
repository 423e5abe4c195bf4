/*
 * Runs a declared form on the screen: the constructor opens its window and draws the fixed parts,
 * Display brings variables into the fields, and Accept edits one field per call. A key passes from
 * Accept through HandleKey to the handler of the field's kind, whose Step says whether editing
 * goes on, moves forward or back, or ends in place. While an entry field is edited its text lives
 * in a FieldEditor, otherwise in screen_text; StoreField carries it to the variable. Open forms
 * sit on a shared stack whose last entry is the top one. Call Display before Accept, since fields
 * start out blank.
 */
#include "platform/screen/open_form.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/field_editor.h"

namespace screen {
namespace {

// The refusal beep of a field that cannot take a key.
constexpr int kRefusalFrequency = 800;
constexpr int kRefusalMs = 60;

// One mode for all fields and forms, so Ins pressed in one field still holds in the next.
bool insert_mode = false;

// The forms in order of opening. The pointers do not own them: each form adds itself in its
// constructor and takes itself out in its destructor.
std::vector<OpenForm*>& OpenForms() {
  static std::vector<OpenForm*> forms;
  return forms;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void Refuse() { Current().Beep(kRefusalFrequency, kRefusalMs); }

// The caller's position wins over the layout's, and 0 in both centres the window: a size of 10 on
// a screen of 25 gives (25 - 10) / 2 + 1 = 8. A window larger than the screen starts at 1.
int Placement(int asked, int own, int size, int screen_size) {
  if (asked > 0) return asked;
  if (own > 0) return own;
  return std::max((screen_size - size) / 2 + 1, 1);
}

}  // namespace

bool InsertMode() { return insert_mode; }
void SetInsertMode(bool on) { insert_mode = on; }

// The changing side of a field, kept at the same index as its declaration in layout_.fields, so
// field n is entry n - 1 in both. The picture is set for entry and display fields alone, and the
// editor exists only between StartEditing and StopEditing of an entry field.
struct OpenForm::FieldState {
  std::optional<Picture> picture;
  std::string screen_text;   // entry and display fields: what the field shows
  std::string choice_value;  // choice fields: the chosen option's text, or empty
  int highlight = 0;         // choice fields while edited: the option under the cursor
  std::optional<FieldEditor> editor;
};

OpenForm::OpenForm(FormLayout layout, int row, int column) : layout_(std::move(layout)) {
  const Rect rect{Placement(row, layout_.row, layout_.height, kRows),
                  Placement(column, layout_.column, layout_.width, kColumns), layout_.height,
                  layout_.width};
  window_ = std::make_unique<Window>(rect, layout_.transparent);
  fields_.resize(layout_.fields.size());
  for (size_t i = 0; i < layout_.fields.size(); ++i) {
    const screen::Field& f = layout_.fields[i];
    if (f.kind == FieldKind::Entry || f.kind == FieldKind::Display) {
      fields_[i].picture = ParsePicture(f.picture);
      if (!fields_[i].picture) {
        // An unreadable picture shows as text of the declared width so nothing is hidden.
        Picture fallback;
        fallback.width = 1;
        fields_[i].picture = fallback;
      }
      // Blanks stand in until Display reads the variable; the constructor calls no binding.
      fields_[i].screen_text.assign(static_cast<size_t>(fields_[i].picture->width), ' ');
    }
  }
  Select(1);
  // Clearing comes before the decorations, which it would otherwise wipe out.
  if (layout_.clear) window_->Clear(layout_.attr);
  DrawDecorations();
  // Registered last, so a constructor that throws earlier leaves no dangling pointer on the stack.
  OpenForms().push_back(this);
}

OpenForm::~OpenForm() {
  auto& forms = OpenForms();
  // Removes this form wherever it stands, so forms need not close in the reverse order of opening.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

OpenForm* OpenForm::Top() {
  auto& forms = OpenForms();
  return forms.empty() ? nullptr : forms.back();
}

void OpenForm::DrawDecorations() {
  Window& w = *window_;
  auto colour = [this](uint8_t attr) { return attr != 0 ? attr : layout_.attr; };
  for (const Decoration& d : layout_.decorations) {
    if (const auto* t = std::get_if<FixedText>(&d)) {
      w.Write(t->row, t->column, t->text, colour(t->attr));
    } else if (const auto* r = std::get_if<RepeatedChar>(&d)) {
      w.Repeat(r->row, r->column, r->ch, r->count, colour(r->attr), r->vertical);
    } else if (const auto* b = std::get_if<FrameBox>(&d)) {
      w.Box(b->area, b->style, colour(b->attr));
    } else if (const auto* a = std::get_if<FilledArea>(&d)) {
      w.Fill(a->area, a->ch, colour(a->attr));
    }
  }
}

// Turns a 1-based field number into its declaration, null when out of range. The private helpers
// that dereference the result without a test rely on their callers for a valid number.
const screen::Field* OpenForm::Layout(int n) const {
  if (n < 1 || n > FieldCount()) return nullptr;
  return &layout_.fields[static_cast<size_t>(n - 1)];
}

FieldKind OpenForm::Kind(int n) const {
  const screen::Field* f = Layout(n);
  // A number out of range counts as hidden, so it is neither drawn nor hit by the mouse.
  return f ? f->kind : FieldKind::Hidden;
}

Rect OpenForm::FieldRect(int n) const {
  const screen::Field* f = Layout(n);
  if (f == nullptr || f->kind == FieldKind::Hidden) return Rect{0, 0, 0, 0};
  const Rect w = window_->rect();
  const int height = f->kind == FieldKind::Point ? f->rows.height : 1;
  // Both coordinates count from 1, hence the - 1: field row 3 in a window at row 5 is screen row
  // 7.
  return Rect{w.row + f->row - 1, w.column + f->column - 1, height, FieldWidth(*f)};
}

// Takes screen coordinates and gives the option's number from 1, with 0 for none. Choose and
// highlight count options from 0 instead.
int OpenForm::OptionAt(int n, int row, int column) const {
  const screen::Field* f = Layout(n);
  if (f == nullptr || f->kind != FieldKind::Choice) return 0;
  const Rect w = window_->rect();
  for (size_t i = 0; i < f->options.size(); ++i) {
    const ChoiceOption& o = f->options[i];
    const Rect spot{w.row + o.row - 1, w.column + o.column - 1, 1, static_cast<int>(o.text.size())};
    if (spot.Contains(row, column)) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The lowest-numbered field wins where fields overlap. A choice field is hit only on its option
// texts, since each option has its own place, and a pause field at row 0 has no place to hit.
int OpenForm::FieldAt(int row, int column) const {
  for (int n = 1; n <= FieldCount(); ++n) {
    const FieldKind kind = Kind(n);
    if (kind == FieldKind::Hidden) continue;
    if (kind == FieldKind::Choice) {
      if (OptionAt(n, row, column) != 0) return n;
      continue;
    }
    if (kind == FieldKind::Pause && Layout(n)->row == 0) continue;
    if (FieldRect(n).Contains(row, column)) return n;
  }
  return 0;
}

// The pointer leads into this form's own state, so it must not be used after the form is gone.
const Picture* OpenForm::FieldPicture(int n) const {
  if (Layout(n) == nullptr) return nullptr;
  const FieldState& s = fields_[static_cast<size_t>(n - 1)];
  return s.picture ? &*s.picture : nullptr;
}

std::string OpenForm::ScreenText(int n) const {
  const screen::Field* f = Layout(n);
  if (f == nullptr) return {};
  const FieldState& s = fields_[static_cast<size_t>(n - 1)];
  // During editing screen_text lags behind the typing, so the editor is asked first.
  if (s.editor) return s.editor->text();
  if (f->kind == FieldKind::Choice) return s.choice_value;
  return s.screen_text;
}

std::vector<HotSpot> OpenForm::HotSpots() const {
  std::vector<HotSpot> spots = layout_.hot_spots;
  const Rect w = window_->rect();
  for (HotSpot& h : spots) {
    h.row += w.row - 1;
    h.column += w.column - 1;
  }
  return spots;
}

// The current row as the variable gives it, forced into the table: 0 becomes 1, and 12 in a table
// of 10 rows becomes 10. The inner max keeps the clamp's bounds in order for a table of height 0.
int OpenForm::PointRow(int n) const {
  const screen::Field& f = *Layout(n);
  const int64_t row = ReadNumber(f.value);
  return static_cast<int>(std::clamp<int64_t>(row, 1, std::max(f.rows.height, 1)));
}

int OpenForm::FilledRows(int n) const {
  const screen::Field& f = *Layout(n);
  // A table without a row_count function counts as full.
  const int count = f.rows.row_count ? f.rows.row_count() : f.rows.height;
  return std::clamp(count, 0, f.rows.height);
}

void OpenForm::DrawPointRows(int n) {
  const screen::Field& f = *Layout(n);
  const uint8_t attr = f.attr != 0 ? f.attr : layout_.attr;
  // Row 0 matches no line of the loop below, so an empty table shows no bar.
  const int bar = FilledRows(n) > 0 ? PointRow(n) : 0;
  for (int r = 1; r <= f.rows.height; ++r) {
    std::string text = f.rows.row_text ? f.rows.row_text(r) : std::string();
    // Pads short rows and cuts long ones, so each row overwrites exactly the table's width and no
    // older text stays behind.
    text.resize(static_cast<size_t>(f.rows.width), ' ');
    window_->Write(f.row + r - 1, f.column, text, r == bar ? f.rows.bar_attr : attr);
  }
}

void OpenForm::MoveBar(int n, int new_row) {
  const screen::Field& f = *Layout(n);
  const uint8_t attr = f.attr != 0 ? f.attr : layout_.attr;
  const Rect rect = FieldRect(n);
  // The old bar has to be repainted before the store, because PointRow reads the variable that
  // StoreNumber changes. Only these two rows are touched, and row_text is not called again.
  Current().Paint(Rect{rect.row + PointRow(n) - 1, rect.column, 1, rect.width}, attr);
  StoreNumber(f.value, new_row);
  Current().Paint(Rect{rect.row + PointRow(n) - 1, rect.column, 1, rect.width}, f.rows.bar_attr);
}

void OpenForm::DrawField(int n, bool editing) {
  const screen::Field& f = *Layout(n);
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  const uint8_t attr = f.attr != 0 ? f.attr : layout_.attr;
  switch (f.kind) {
    case FieldKind::Entry:
    case FieldKind::Display: {
      const uint8_t shown = editing && f.edit_attr != 0 ? f.edit_attr : attr;
      window_->Write(f.row, f.column, s.editor ? s.editor->text() : s.screen_text, shown);
      break;
    }
    case FieldKind::Choice:
      for (const ChoiceOption& o : f.options) {
        // The blank test keeps an option made of spaces from showing as chosen while no value is
        // set. Option texts may be padded to widen the bar, so they are compared trimmed, as
        // choice_value is.
        const bool chosen = !s.choice_value.empty() && TrimRight(o.text) == s.choice_value;
        window_->Write(o.row, o.column, o.text, chosen ? f.chosen_attr : attr);
      }
      break;
    case FieldKind::Point:
      DrawPointRows(n);
      break;
    case FieldKind::Hidden:
    case FieldKind::Pause:
      break;
  }
}

void OpenForm::PlaceCursor(int n) {
  const screen::Field& f = *Layout(n);
  const FieldState& s = fields_[static_cast<size_t>(n - 1)];
  Screen& screen = Current();
  const Rect w = window_->rect();
  // Accept calls this before each wait for a key, which is how a press of Ins reaches the cursor's
  // shape.
  screen.SetCursorBlock(insert_mode);
  switch (f.kind) {
    case FieldKind::Entry:
      // An entry field needs its editor here, so StartEditing creates it before placing the
      // cursor.
      screen.SetCursor(w.row + f.row - 1, w.column + f.column - 1 + s.editor->cursor_column());
      screen.ShowCursor(true);
      return;
    case FieldKind::Choice:
      if (!f.options.empty()) {
        const ChoiceOption& o = f.options[static_cast<size_t>(s.highlight)];
        screen.SetCursor(w.row + o.row - 1, w.column + o.column - 1);
        screen.ShowCursor(true);
        return;
      }
      break;
    case FieldKind::Pause:
      if (f.row > 0) {
        screen.SetCursor(w.row + f.row - 1, w.column + f.column - 1);
        screen.ShowCursor(true);
        return;
      }
      break;
    case FieldKind::Point:
    case FieldKind::Display:
    case FieldKind::Hidden:
      break;
  }
  // Reached by kinds without a typing position, by a choice field without options and by a pause
  // field at row 0.
  screen.ShowCursor(false);
}

void OpenForm::Display() {
  for (int n = 1; n <= FieldCount(); ++n) Display(n);
}

void OpenForm::Display(int n) {
  const screen::Field* f = Layout(n);
  if (f == nullptr) return;
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  switch (f->kind) {
    case FieldKind::Entry:
    case FieldKind::Display:
      if (s.picture->IsNumeric()) {
        s.screen_text = FormatNumber(*s.picture, ReadNumber(f->value));
      } else {
        s.screen_text = FormatText(*s.picture, ReadText(f->value));
      }
      // When this very field is being edited, unsaved typing gives way to the variable's value and
      // the cursor returns to the first cell.
      if (s.editor) s.editor->Start(s.screen_text);
      break;
    case FieldKind::Choice:
      // Trimming lets a blank-padded variable match its option. The view points into the temporary
      // from ReadText, so it is copied within the same statement.
      s.choice_value = std::string(TrimRight(ReadText(f->value)));
      break;
    case FieldKind::Point:
    case FieldKind::Hidden:
    case FieldKind::Pause:
      break;
  }
  // A field displayed again in the middle of its editing keeps its editing colour.
  DrawField(n, n == editing_field_);
}

// Returns false only when a numeric picture cannot read the typed text; variable and field are
// then left as they were, and Accept can refuse the typing.
bool OpenForm::StoreField(int n) {
  const screen::Field* f = Layout(n);
  if (f == nullptr) return true;
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  switch (f->kind) {
    case FieldKind::Entry: {
      const std::string typed = s.editor ? s.editor->text() : s.screen_text;
      // Unchanged contents store nothing, so a variable wider than its field keeps its tail.
      const std::string shown_now = s.picture->IsNumeric()
                                        ? FormatNumber(*s.picture, ReadNumber(f->value))
                                        : FormatText(*s.picture, ReadText(f->value));
      if (typed == shown_now) {
        s.screen_text = typed;
        if (s.editor) s.editor->Start(s.screen_text);
        return true;
      }
      if (s.picture->IsNumeric()) {
        const std::optional<int64_t> value = ParseNumber(*s.picture, typed);
        if (!value) return false;
        StoreNumber(f->value, *value);
        s.screen_text = FormatNumber(*s.picture, *value);
      } else {
        s.screen_text = ParseText(*s.picture, typed);
        StoreText(f->value, s.screen_text);
      }
      if (s.editor) s.editor->Start(s.screen_text);  // the field now shows the value as stored
      return true;
    }
    case FieldKind::Choice:
      StoreText(f->value, s.choice_value);
      return true;
    case FieldKind::Display:  // only shows its variable: storing it back could cut it short
    case FieldKind::Point:
    case FieldKind::Hidden:
    case FieldKind::Pause:
      return true;
  }
  return true;
}

void OpenForm::Update() {
  for (int n = 1; n <= FieldCount(); ++n) Update(n);
}

// The result is dropped: text that cannot be read as a number simply leaves the variable alone.
void OpenForm::Update(int n) { StoreField(n); }

void OpenForm::Select(int n) {
  n = std::clamp(n, 1, std::max(FieldCount(), 1));
  // Input never starts on a display field: the field after it is the one the next step edits,
  // and saying so now keeps "the field input starts on" true while the step waits.
  current_field_ = Kind(n) == FieldKind::Display ? NextForward(n) : n;
}

// Looks for the next field that is not a display field, wrapping past the end: from field 3 of 3,
// step 1 gives (3 - 1 + 1) % 3 + 1 = 1. The last step comes back to n itself. With no fields the
// loop never runs, so there is no division by zero.
int OpenForm::NextForward(int n) const {
  for (int step = 1; step <= FieldCount(); ++step) {
    const int m = (n - 1 + step) % FieldCount() + 1;
    if (Kind(m) != FieldKind::Display) return m;
  }
  return n;
}

// Unlike NextForward this does not wrap; with nothing suitable before it, n stays current. Hidden
// fields are passed over because they complete at once and would send the cursor forward again.
int OpenForm::NextBackward(int n) const {
  for (int m = n - 1; m >= 1; --m) {
    if (Kind(m) != FieldKind::Display && Kind(m) != FieldKind::Hidden) return m;
  }
  return n;
}

void OpenForm::StartEditing(int n) {
  editing_field_ = n;
  const screen::Field& f = *Layout(n);
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  if (f.kind == FieldKind::Entry) {
    s.editor.emplace(*s.picture, f.most_typed);
    s.editor->Start(s.screen_text);
  } else if (f.kind == FieldKind::Choice) {
    // The first option is highlighted when the value matches none; if several match, the last one
    // is.
    s.highlight = 0;
    for (size_t i = 0; i < f.options.size(); ++i) {
      if (!s.choice_value.empty() && TrimRight(f.options[i].text) == s.choice_value) {
        s.highlight = static_cast<int>(i);
      }
    }
  }
  DrawField(n, true);
  PlaceCursor(n);
}

void OpenForm::StopEditing(int n) {
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  if (s.editor) {
    // The text has to be saved before the editor goes, or the typing would vanish from the screen.
    // This does not store it into the variable.
    s.screen_text = s.editor->text();
    s.editor.reset();
  }
  editing_field_ = 0;
  DrawField(n, false);
}

// Called only after StoreField has failed, which means an entry field with a numeric picture and a
// live editor.
void OpenForm::RefuseTyping(int n) {
  const screen::Field& f = *Layout(n);
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  Refuse();
  // Copied before the editor restarts, because the reason is worked out from what was typed.
  const std::string typed = s.editor->text();
  // The typing goes; the field shows its value again, and the next key starts afresh.
  s.screen_text = FormatNumber(*s.picture, ReadNumber(f.value));
  s.editor->Start(s.screen_text);
  DrawField(n, true);
  if (layout_.refused) layout_.refused(n, RefusalReason(*s.picture, typed));
}

// A "-" typed after a digit in a date or digit pattern separates month, day and year, even where
// the form ends the field on "-" (to move the date a day back, as before anything is typed).
bool OpenForm::SeparatesTypedDate(int n, int key) const {
  if (key != '-' || Kind(n) != FieldKind::Entry) return false;
  const FieldState& s = fields_[static_cast<size_t>(n - 1)];
  // Before the first edit "-" may end the field; after it the key goes on to the editor as a
  // separator.
  if (!s.editor || s.editor->untouched()) return false;
  return s.picture->kind == Picture::Kind::Date || s.picture->kind == Picture::Kind::Pattern;
}

OpenForm::Step OpenForm::HandleEntryKey(int n, int key) {
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  // Keypad + and - move a date by a day: the field ends on them and its form moves the date.
  // So do the plain + (never part of a date) and, before anything is typed in the field, the
  // plain - (later it separates month, day and year), for keyboards without a keypad.
  if (s.picture->kind == Picture::Kind::Date &&
      (key == key::KeypadPlus || key == key::KeypadMinus || key == '+' ||
       (key == '-' && s.editor->untouched()))) {
    return Step::EndHere;
  }
  switch (key) {
    case key::Enter:
    case key::Down:
      return Step::Forward;
    case key::Up:
      return Step::Backward;
    case key::Ins:
      insert_mode = !insert_mode;
      return Step::Continue;
    default:
      break;
  }
  switch (s.editor->Key(key, insert_mode)) {
    case FieldEditor::Result::Edited:
      DrawField(n, true);
      break;
    case FieldEditor::Result::Refused:
      Refuse();
      break;
    case FieldEditor::Result::NotEditing:
      break;  // keys with no meaning in a field are ignored
  }
  return Step::Continue;
}

void OpenForm::PasteInto(int n) {
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  // The paste is taken before the field's kind is checked, so a field that cannot use it does not
  // leave it waiting.
  const std::string text = input::TakePaste();
  // Only an entry field takes text; what does not fit is cut, with the refusal chirp.
  if (Kind(n) != FieldKind::Entry || !s.editor) {
    if (!text.empty()) Refuse();
    return;
  }
  const bool all_taken = s.editor->Paste(text, insert_mode);
  DrawField(n, true);
  if (!all_taken) Refuse();
}

// Marks the option (counted from 0) on the screen only; the variable changes when StoreField runs.
void OpenForm::Choose(int n, int option) {
  const screen::Field& f = *Layout(n);
  FieldState& s = fields_[static_cast<size_t>(n - 1)];
  s.highlight = option;
  s.choice_value = std::string(TrimRight(f.options[static_cast<size_t>(option)].text));
  DrawField(n, true);
}

OpenForm::Step OpenForm::HandleChoiceKey(int n, int key) {
  const screen::Field& f = *Layout(n);
  const FieldState& s = fields_[static_cast<size_t>(n - 1)];
  const int count = static_cast<int>(f.options.size());
  switch (key) {
    case key::Enter:  // completes with the option shown chosen; a blank value stays blank
    case key::Down:
      return Step::Forward;
    case key::Up:
      return Step::Backward;
    default:
      break;
  }
  // The steps below divide by count and index the options, so an empty list stops here.
  if (count == 0) return Step::Continue;
  if (key == key::Left || key == key::Right) {
    if (s.choice_value.empty()) {
      Choose(n, 0);  // a blank value starts on the first option
    } else {
      // Adding count - 1 steps back without going negative: with 3 options, Left from option 0
      // gives (0 + 2) % 3 = 2, the last one.
      Choose(n, (s.highlight + (key == key::Right ? 1 : count - 1)) % count);
    }
  } else if (key == key::Home || key == key::End) {
    Choose(n, key == key::Home ? 0 : count - 1);
  } else if (key::IsPrintable(key)) {
    // A letter chooses the next option that starts with it ("Y" for "Y", "9" for "9600").
    const int first = s.choice_value.empty() ? 0 : s.highlight + 1;
    // The search starts after the highlighted option and reaches that one last, so repeating a
    // letter cycles through its options. With "Yes", "No", "Yearly" and "Yes" chosen, Y tries "No"
    // and then takes "Yearly".
    for (int i = 0; i < count; ++i) {
      const int option = (first + i) % count;
      const std::string& text = f.options[static_cast<size_t>(option)].text;
      const size_t start = text.find_first_not_of(' ');
      if (start != std::string::npos &&
          std::toupper(static_cast<unsigned char>(text[start])) == std::toupper(key)) {
        Choose(n, option);
        return Step::Continue;
      }
    }
    Refuse();
  }
  return Step::Continue;
}

// Up and Down move the bar within the filled rows. At either edge, and for other keys, the step
// ends with the bar in place, leaving the response to the caller.
OpenForm::Step OpenForm::HandlePointKey(int n, int key) {
  const int filled = FilledRows(n);
  const int row = PointRow(n);
  if (key == key::Up && filled > 0 && row > 1) {
    // A current row below the filled ones counts as the last filled one: row 5 with 3 filled moves
    // to row 2.
    MoveBar(n, std::min(row, filled) - 1);
    return Step::Continue;
  }
  if (key == key::Down && row < filled) {
    MoveBar(n, row + 1);
    return Step::Continue;
  }
  return Step::EndHere;
}

OpenForm::Step OpenForm::HandleKey(int n, int key) {
  switch (Kind(n)) {
    case FieldKind::Entry:
      return HandleEntryKey(n, key);
    case FieldKind::Choice:
      return HandleChoiceKey(n, key);
    case FieldKind::Point:
      return HandlePointKey(n, key);
    case FieldKind::Pause:
      if (key == key::Enter || key == key::Down) return Step::Forward;
      if (key == key::Up) return Step::Backward;
      return Step::EndHere;
    case FieldKind::Display:
    case FieldKind::Hidden:
      break;
  }
  // Accept deals with display and hidden fields itself and does not send their keys here.
  return Step::EndHere;
}

// Edits the current field until a key ends the step, then sets completed_field_ and, for a forward
// or backward step, moves current_field_. The outer loop runs again only when the current field
// changed during the wait for a key.
void OpenForm::Accept() {
  if (FieldCount() == 0) {
    input::AskKey();
    completed_field_ = 0;
    return;
  }
  std::optional<int> pending_key;  // a key that arrived while the mouse moved to another field
  for (;;) {
    int n = std::clamp(current_field_, 1, FieldCount());
    current_field_ = n;
    // Limits the walk to one round, since NextForward returns the same field when all are display
    // fields.
    int passed = 0;
    while (Kind(n) == FieldKind::Display && passed++ < FieldCount()) n = NextForward(n);
    if (Kind(n) == FieldKind::Display) {
      // Nothing but display fields: wait for one key, which ends the step.
      input::AskKey();
      completed_field_ = n;
      return;
    }
    current_field_ = n;
    if (Kind(n) == FieldKind::Hidden) {
      completed_field_ = n;
      // No key was pressed for a hidden field, so the key code is set to 0 instead of keeping an
      // earlier key.
      input::SetKeyCode(0);
      current_field_ = NextForward(n);
      return;
    }
    StartEditing(n);
    for (;;) {
      int key;
      if (pending_key) {
        key = *pending_key;
        pending_key.reset();
        input::SetKeyCode(key);
      } else {
        PlaceCursor(n);
        key = input::AskKey();
      }
      // AskKey can return with another field selected, so n is closed before the key is used.
      if (current_field_ != n) {
        // The mouse kit moved the cursor while we waited: keep what was typed here.
        StoreField(n);
        StopEditing(n);
        // An ending key finishes the step on the field that was left, while current_field_ stays
        // on the newly selected one for the next call.
        if (IsAlerted(key)) {
          completed_field_ = n;
          return;
        }
        // Any other key belongs to the newly selected field, which the outer loop opens and hands
        // the key to.
        pending_key = key;
        break;
      }
      // Tested before Esc, paste and the handlers, so an ending key overrides their meaning. It
      // leaves current_field_ alone, and the next step resumes here unless another field is
      // selected.
      if (IsAlerted(key) && !SeparatesTypedDate(n, key)) {
        StoreField(n);
        StopEditing(n);
        completed_field_ = n;
        return;
      }
      if (key == key::Esc) {
        StopEditing(n);
        // Esc reports field 1 whichever field was edited. Nothing is stored, though the typed text
        // stays in the field.
        completed_field_ = 1;
        return;
      }
      if (key == key::PseudoPaste) {
        PasteInto(n);
        continue;
      }
      const Step step = HandleKey(n, key);
      if (step == Step::Continue) continue;
      // EndHere skips the store; the typed text stays in screen_text, where a later Update can
      // store it. Storing comes before StopEditing because a refused value needs the editor still
      // open.
      if (step != Step::EndHere && !StoreField(n)) {
        RefuseTyping(n);
        continue;
      }
      StopEditing(n);
      completed_field_ = n;
      // Forward from the last field wraps to the first, so the caller recognises the end of the
      // form by completed_field_.
      if (step == Step::Forward) current_field_ = NextForward(n);
      if (step == Step::Backward) current_field_ = NextBackward(n);
      return;
    }
  }
}

}  // namespace screen
