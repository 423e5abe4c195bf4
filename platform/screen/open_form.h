// An open screen form: its window, the screen contents of its fields, and the accept step that
// edits them. The most recently opened form that is still open is the one the free functions of
// accept.h act on.
//
// Screen contents and variables are kept apart: Display() copies variables to the screen, Update()
// stores the screen into the variables. Accept stores a field's contents into its variable when the
// field is completed, and also when an ending key ends the accept step on it (when the contents are
// a valid value); Esc backing out stores nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/screen/form.h"
#include "platform/screen/picture.h"
#include "platform/screen/window.h"

namespace screen {

class OpenForm {
 public:
  // Opens the form's window and draws its fixed parts (fields are drawn by Display()). row and
  // column place it on the screen; 0 = the layout's own placement. The form starts on field 1 (or
  // the first field after it that is not a display field).
  explicit OpenForm(FormLayout layout, int row = 0, int column = 0);
  ~OpenForm();
  OpenForm(const OpenForm&) = delete;
  OpenForm& operator=(const OpenForm&) = delete;

  // The accept step: edits the current field until it is completed or an ending key arrives.
  //  - Enter and Down complete a field forward (the next field becomes current), Up completes it
  //    backward (the previous field that is neither display nor hidden; none: the field stays).
  //    Tab and Shift-Tab are Down and Up through the input layer's aliases.
  //  - Hidden fields complete at once (key code 0); display fields are passed over.
  //  - A key in the ending-key set (accept.h) ends the step on the current field with that key.
  //  - Esc, when not an ending key, backs out: the step ends as if field 1 had been completed,
  //    with key Esc.
  //  - A point field moves its bar with Up and Down within the filled rows; at the first or last
  //    row, and for any other key, it ends with that key.
  //  - A choice field: Left and Right move through the options in order (a blank value starts
  //    on the first), Home and End go to the first and last, a letter to the next option that
  //    starts with it; the option chosen is stored at once and shown in its colour. Enter
  //    completes the field with the option shown (a blank value stays blank, so running through
  //    a form changes nothing).
  //  - A pause field ends with whatever key arrives (Enter and Down move on, Up moves back).
  //  - A date or number that is not valid refuses completion with a beep; the cursor stays.
  //  - Any other key (one that neither edits, moves nor ends) is ignored.
  // Afterwards Field() is the field that was completed or ended, input::CurrentKeyCode() the key,
  // and CurrentField() the field the next Accept edits. Throws input::EndOfInput on hang-up.
  void Accept();

  int Field() const { return completed_field_; }
  int CurrentField() const { return current_field_; }
  int FieldCount() const { return static_cast<int>(layout_.fields.size()); }

  // Makes field n current (clamped to 1..FieldCount()); for a display field the next field that
  // is not one, since input never starts on a display field. May be called while Accept waits (the
  // mouse kit does, from the idle procedure): the edited field then keeps its contents and the
  // waiting key is handled on field n, or ends the step when it is an ending key.
  void Select(int n);

  // Copies the variables to the screen: all fields, or field n.
  void Display();
  void Display(int n);
  // Stores the screen contents of entry and choice fields into their variables: all fields, or
  // field n. Invalid contents (a date that is no date) leave the variable as it is; display
  // fields never store (they may show only part of their variable).
  void Update();
  void Update(int n);

  // Queries for the framework and the mouse kit. Field numbers out of range give neutral values.
  FieldKind Kind(int n) const;
  const screen::Field* Layout(int n) const;
  // The field's cells in screen coordinates (a point field: all its rows; a choice field: the
  // span of its options; hidden: width 0).
  Rect FieldRect(int n) const;
  // The field under a screen cell (point fields over all rows, choice fields on their options
  // only), or 0.
  int FieldAt(int row, int column) const;
  // The 1-based option of choice field n under a screen cell, or 0.
  int OptionAt(int n, int row, int column) const;
  // The picture of an entry or display field (nullptr for other kinds).
  const Picture* FieldPicture(int n) const;
  // What field n shows now (the screen contents, width characters).
  std::string ScreenText(int n) const;
  // The mouse hot spots in screen coordinates.
  std::vector<HotSpot> HotSpots() const;
  const FormLayout& layout() const { return layout_; }
  Window& window() { return *window_; }
  Rect rect() const { return window_->rect(); }

  // The top form, or nullptr.
  static OpenForm* Top();

 private:
  struct FieldState;
  void DrawDecorations();
  void DrawField(int n, bool editing);
  void DrawPointRows(int n);
  bool StoreField(int n);  // false when the contents are invalid
  int NextForward(int n) const;
  int NextBackward(int n) const;
  void PlaceCursor(int n);
  // The per-kind editing of one key; true when the accept step ends.
  enum class Step { Continue, Forward, Backward, EndHere };
  Step HandleKey(int n, int key);
  Step HandleEntryKey(int n, int key);
  bool SeparatesTypedDate(int n, int key) const;
  // A pasted text goes into field n as typing; its line breaks never end the field.
  void PasteInto(int n);
  // Typed text that the field cannot store: beep, back to the stored value, tell the form why.
  void RefuseTyping(int n);
  Step HandleChoiceKey(int n, int key);
  Step HandlePointKey(int n, int key);
  void Choose(int n, int option);
  void MoveBar(int n, int new_row);
  int PointRow(int n) const;
  int FilledRows(int n) const;
  void StartEditing(int n);
  void StopEditing(int n);

  FormLayout layout_;
  std::unique_ptr<Window> window_;
  std::vector<FieldState> fields_;
  int current_field_ = 1;
  int completed_field_ = 0;
  int editing_field_ = 0;
};

// Insert mode of the entry fields (Ins toggles it; it lasts across fields and forms). Off at
// start: typing overwrites.
bool InsertMode();
void SetInsertMode(bool on);

}  // namespace screen
