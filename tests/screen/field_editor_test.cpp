/*
 * Checks the editing of a single field's text without a form or a terminal. An editor is made from
 * a picture, Start loads the text, and Key or Paste then changes it under the picture's rules.
 * Start comes first because it also makes the field fresh, so that the next typed character
 * replaces the text. Most checks are table rows that compare the text, the cursor and the number
 * of refused keys.
 */
#include "platform/screen/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keycodes.h"

namespace screen {
namespace {

struct Case {
  const char* name;
  const char* picture;
  const char* start;
  std::vector<int> keys;
  // Handed to Key along with the key code; the editor does not keep the mode itself.
  bool insert;
  const char* text;
  // Counted from 0 within the field, so after typing "Jo" it is 2.
  int cursor;
  int refused = 0;  // keys that were refused
};

std::vector<int> Typed(const char* s) {
  std::vector<int> keys;
  // The cast keeps characters above 127 from turning into negative key codes where char is signed.
  for (; *s; ++s) keys.push_back(static_cast<unsigned char>(*s));
  return keys;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FieldEditorTest, KeysEditTheTextAsUsersExpect) {
  using namespace key;
  // Patterns fill from the right: "0105" gives "  /01/05", and dropping the last of the digits 1 0
  // 5 9 3 gives "  /10/59". A separator completes its group with a zero, so "6-5-26" becomes
  // "06/05/26". A @D1 field has eight cells: "12/25/2026" needs ten and loses its slashes,
  // "1/15/2026" becomes "01152026", and "1/5/1993" fits as typed. In a full plain field the cursor
  // stays on the last cell and a further character is refused, not written over it.
  const Case cases[] = {
      {"first key replaces the text", "@S6", "Smith ", Typed("Jo"), false, "Jo    ", 2},
      {"moving first keeps the text", "@S6", "Smith ", Join({Right}, Typed("o")), false, "Soith ",
       2},
      {"Home then type overwrites after a move", "@S6", "Smith ", Join({End, Home}, Typed("B")),
       false, "Bmith ", 1},
      {"insert mode shifts right", "@S6", "Smith ", Join({Right}, Typed("x")), true, "Sxmith", 2},
      {"insert into a full field is refused", "@S5", "Smith", Join({Right}, Typed("x")), true,
       "Smith", 1, 1},
      {"typing past the end is refused", "@S3", "   ", Typed("abcd"), false, "abc", 2, 1},
      {"backspace removes before the cursor",
       "@S6",
       "Smith ",
       {End, Backspace, Backspace},
       false,
       "Smi   ",
       3},
      {"backspace at the first position does nothing",
       "@S4",
       "abcd",
       {Backspace},
       false,
       "abcd",
       0,
       1},
      {"del removes at the cursor", "@S6", "Smith ", {Right, Del}, false, "Sith  ", 1},
      {"end goes after the last character", "@S8", "ab cd   ", {End}, false, "ab cd   ", 5},
      {"end of a full field stays on the last cell", "@S3", "abc", {End}, false, "abc", 2},
      {"backspace at the end of a full field removes the last",
       "@S3",
       "abc",
       {End, Backspace},
       false,
       "ab ",
       2},
      {"left and right stay inside",
       "@S3",
       "abc",
       {Left, Right, Right, Right, Right},
       false,
       "abc",
       2},
      {"control characters are never taken",
       "@S4",
       "abcd",
       {Right, 9, 27, 127},
       false,
       "abcd",
       1,
       1},
      {"number fields take digits only", "@N4", "  12", Typed("7x8"), false, "78  ", 2, 1},
      {"signed numbers take a minus", "@N-4", "    ", Typed("-3"), false, "-3  ", 2},
      {"date fields take digits and slashes", "@D1", " 1/05/93", Typed("1/6/93a"), false,
       "1/6/93  ", 6, 1},
      {"pattern fills from the right", "@P##/##/##P", "  /  /  ", Typed("0105"), false, "  /01/05",
       7},
      {"pattern first digit replaces the value", "@P##/##/##P", " 1/05/93", Typed("12"), false,
       "  /  /12", 7},
      {"pattern backspace drops the last digit",
       "@P##/##/##P",
       " 1/05/93",
       {Backspace},
       false,
       "  /10/59",
       7},
      {"pattern refuses a seventh digit", "@P##/##/##P", "  /  /  ", Typed("0105931"), false,
       "01/05/93", 7, 1},
      {"pattern takes no letters", "@P##/##/##P", "  /  /  ", Typed("a"), false, "  /  /  ", 7, 1},
      {"a four-digit year drops the separators", "@D1", "        ", Typed("12/25/2026"), false,
       "12252026", 7},
      {"a full field with a four-digit year takes no more", "@D1", "        ", Typed("1/5/19934"),
       false, "1/5/1993", 7, 1},
      {"a four-digit year that fits stays as typed", "@D1", "        ", Typed("1/5/1993"), false,
       "1/5/1993", 7},
      {"short month and day get their zeros", "@D1", "        ", Typed("1/15/2026"), false,
       "01152026", 7},
      {"a full date without separators stays full", "@D1", "        ", Typed("122520269"), false,
       "12252026", 7, 1},
      {"a separator ends a group of a pattern", "@P##/##/##P", "  /  /  ", Typed("6-5-26"), false,
       "06/05/26", 7},
      {"a separator after a whole group changes nothing", "@P##/##/##P", "  /  /  ",
       Typed("06/15/26"), false, "06/15/26", 7},
      {"a separator in the last group is refused", "@P##/##/##P", "  /  /  ", Typed("6-5-2-"),
       false, " 0/60/52", 7, 1},
      {"a separator before any digit is refused", "@P##/##/##P", " 1/05/93", Typed("/"), false,
       " 1/05/93", 7, 1},
  };
  for (const Case& c : cases) {
    // A new editor for each row, so no state carries over. The result of ParsePicture is
    // dereferenced unchecked, so the pictures in the table must be valid.
    FieldEditor editor(*ParsePicture(c.picture));
    editor.Start(c.start);
    int refused = 0;
    for (int k : c.keys) {
      // Keys that are merely not editing keys are not counted here; the next test covers them.
      if (editor.Key(k, c.insert) == FieldEditor::Result::Refused) ++refused;
    }
    EXPECT_EQ(editor.text(), c.text) << c.name;
    EXPECT_EQ(editor.cursor_column(), c.cursor) << c.name;
    EXPECT_EQ(refused, c.refused) << c.name;
  }
}

TEST(FieldEditorTest, KeysThatAreNotEditingKeysAreLeftToTheCaller) {
  FieldEditor editor(*ParsePicture("@S5"));
  editor.Start("abc  ");
  // A form can use these for moving on or ending a step because the editor hands them back as
  // NotEditing, which differs from Refused, and leaves the text alone.
  for (int k : {key::Enter, key::Up, key::Down, key::Esc, key::F(1), key::PgDn, key::Ctrl('a'),
                key::PseudoHotWord}) {
    EXPECT_EQ(editor.Key(k, false), FieldEditor::Result::NotEditing) << k;
  }
  EXPECT_EQ(editor.text(), "abc  ");
}

// A paste is typing: its line breaks and tabs separate its parts with a space and never end
// anything; what does not fit, or what the picture cannot hold, is cut.
TEST(FieldEditorTest, APasteIsTypedAndWhatDoesNotFitIsCut) {
  struct PasteCase {
    const char* name;
    const char* picture;
    const char* start;
    std::string pasted;
    bool insert;
    const char* text;
    // What Paste returns: false as soon as some character was cut, for lack of room or because the
    // picture does not take it.
    bool all_taken;
  };
  // A CR LF pair gives one space, and breaks at the start or end give none and do not count as
  // cut. In twelve cells "a1 a2 a3 a4" takes eleven, so the remaining lines are lost and the
  // result is false. "12x3" keeps 123 but is false as well, because the x was dropped. Insert mode
  // does not stop a paste from replacing the text of a fresh field.
  const PasteCase cases[] = {
      {"lines joined by spaces", "@S20", "Old", "one\r\ntwo\nthree\r\n", false,
       "one two three       ", true},
      {"nine lines cut at the width", "@S12", "",
       "a1\r\na2\r\na3\r\na4\r\na5\r\na6\r\na7\r\na8\r\na9\r\n", false, "a1 a2 a3 a4 ", false},
      {"leading breaks and a tab", "@S8", "", "\r\nab\tcd", false, "ab cd   ", true},
      {"into a fresh field it replaces the text, as typing does", "@S8", "ac", "b", true,
       "b       ", true},
      {"letters cut from a number", "@N5", "", "12x3", false, "123  ", false},
      {"pattern takes the digits", "@P##/##/##P", "  /  /  ", "010593", false, "01/05/93", true},
  };
  for (const PasteCase& c : cases) {
    FieldEditor editor(*ParsePicture(c.picture));
    editor.Start(c.start);
    EXPECT_EQ(editor.Paste(c.pasted, c.insert), c.all_taken) << c.name;
    EXPECT_EQ(editor.text(), c.text) << c.name;
  }
}

TEST(FieldEditorTest, StartCutsAndPadsToTheWidth) {
  FieldEditor editor(*ParsePicture("@S4"));
  editor.Start("abcdefg");
  EXPECT_EQ(editor.text(), "abcd");
  // A second Start replaces the whole text; nothing of "abcd" remains behind the shorter value.
  editor.Start("a");
  EXPECT_EQ(editor.text(), "a   ");
}

}  // namespace
}  // namespace screen
