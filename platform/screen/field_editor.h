// Editing of one entry field's text by keys, apart from the screen: what users expect of a form
// field. The text always has exactly the picture's width.
//  - Left, Right, Home, End move the cursor; End goes after the last character typed.
//  - Backspace deletes before the cursor, Del at it; the rest moves left.
//  - A character typed as the first key in the field, at its first position, replaces the whole
//    text. Otherwise it overwrites, or in insert mode is inserted; a full field refuses it.
//  - Only characters the picture can hold are taken (never control characters).
//  - Pattern pictures (@P) take digits only, filling from the right; Backspace drops the last.
//    "-", "/" or "." ends the group of digits being typed (6-5-26 in ##/##/## is 06/05/26).
//  - A date of 8 columns takes a four-digit year after month and day with separators: a digit
//    typed into the full field drops the separators to make room (12/25/20 -> 1225202).
//  - A pasted text is typed character by character; its line breaks and tabs are spaces between
//    its parts (none at its ends), never Enter or Tab.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/picture.h"

namespace screen {

class FieldEditor {
 public:
  enum class Result {
    Edited,      // the key was an editing key and did its work
    Refused,     // an editing key that cannot act here (full field, wrong character): beep
    NotEditing,  // not an editing key: the caller decides
  };

  // most_typed > 0: the field takes at most that many characters (a count of two digits shown
  // in three columns); 0: as many as the picture's width.
  explicit FieldEditor(Picture picture, int most_typed = 0);

  // Starts editing with the text the field shows; the cursor goes to the first position.
  void Start(const std::string& text);
  Result Key(int key, bool insert_mode);
  // Types a pasted text; false when some of it was not taken (the field was full, or a
  // character the picture cannot hold): that part is cut.
  bool Paste(std::string_view text, bool insert_mode);

  // The field's text as it stands (picture width).
  const std::string& text() const { return text_; }
  // Cursor offset within the field, 0 .. width - 1 (after a full field's last character it
  // stays on the last cell).
  int cursor_column() const;
  // True until a key edited the text since Start.
  bool untouched() const { return fresh_; }

 private:
  bool Accepts(int key) const;
  bool MakeRoomForYearDigit(int key);
  bool CompleteDigitGroup();
  Result PatternKey(int key);
  void ShowPattern();
  int LastUsed() const;  // offset after the last non-blank character

  int TypedCount() const;  // characters that are not blanks

  Picture picture_;
  int most_typed_ = 0;
  std::string text_;
  std::string digits_;  // pattern pictures: the digits typed
  int cursor_ = 0;      // 0 .. width (width = after the last cell)
  bool fresh_ = true;
};

}  // namespace screen
