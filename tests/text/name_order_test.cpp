// Name order: accented letters sort with their base letter, Ñ between N and O, case ignored, and
// names that differ in their accents stay distinct.
#include "platform/text/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/text/base_letters.h"
#include "platform/text/code_page_437.h"
#include "platform/text/letter_case.h"

namespace {

// A failed conversion is recorded with EXPECT, which lets a function that returns a value carry
// on, so the test fails while the rest of its names are still tried.
std::string Cp437(const std::string& utf8) {
  text::Utf8Conversion converted = text::Utf8ToCp437(utf8);
  EXPECT_TRUE(converted.ok) << utf8;
  return converted.cp437;
}

// Names blank-padded to one width, as a key holds them.
std::string Padded(const std::string& utf8) {
  // The conversion comes before the padding because the width is counted in bytes: "Église" is
  // seven bytes in UTF-8 but six in the code page, so padding first would leave the keys at uneven
  // lengths.
  std::string name = Cp437(utf8);
  name.resize(20, ' ');
  return name;
}

// The list pins down two levels of comparison. "Élan" stands before "Evans" because L comes before
// V, and the accent counts only when the base letters tie, as in "Eglise" and "Église". Ñ is
// different: it is a letter of its own, so "Nyquist" comes before "Ñandú" and "Muñoz" before
// "Muoz".
TEST(NameOrder437, NamesSortAsTheyAreRead) {
  const std::vector<std::string> expected = {
      "4th Sunday", "Aaron", "Andrew", "Ängel",  "Brown",  "Çelik", "Cyrus", "Eglise",
      "Église",     "Élan",  "Evans",  "Munro",  "Muñoz",  "Muoz",  "Nunn",  "Nuñez",
      "Nyquist",    "Ñandú", "Oak",    "Ölberg", "Olsen",  "Uber",  "Über",  "Ubuntu",
      "Youth",      "Zoë",   "Zoo",    "Zürich", "[note]", "Æsop"};
  std::vector<std::string> shuffled = expected;
  std::reverse(shuffled.begin(), shuffled.end());
  // A fixed rearrangement keeps a failure repeatable. Reversed and rotated by 11, the 30 names
  // start at "Oak", run down to "4th Sunday" and go on from "Æsop" to "Ölberg".
  std::rotate(shuffled.begin(), shuffled.begin() + 11, shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
    return text::SortKey437(Padded(a)) < text::SortKey437(Padded(b));
  });
  EXPECT_EQ(shuffled, expected);
}

TEST(NameOrder437, CaseIsIgnoredBlankPaddingSortsFirstAndAccentsKeepNamesApart) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  // In each pair the first name must sort strictly below the second. "ABC" against "ABC1" sets a
  // padding blank against a digit, and "Nz" against "Ñ" shows that no letter after a plain N can
  // carry a name past Ñ.
  const Case ordered[] = {
      {"ABC", "ABCD"},  {"ABC", "ABC1"}, {"Église", "Youth"},  {"Eglise", "église"},
      {"Nz", "Ñ"},      {"Ñz", "O"},     {"Nandu z", "ñandu"}, {"ete", "été"},
      {"Oslo", "Öslo"}, {"9", "A"},      {"Zz", "æ"},
  };
  for (const Case& c : ordered) {
    EXPECT_LT(text::SortKey437(Padded(c.lower)), text::SortKey437(Padded(c.higher)))
        << c.lower << " / " << c.higher;
  }
  const Case same[] = {
      {"Église", "éGLISE"}, {"Ñandú", "ñANDú"}, {"Æsop", "æSOP"}, {"Zürich", "ZÜRICH"}};
  for (const Case& c : same) {
    EXPECT_EQ(text::SortKey437(Padded(c.lower)), text::SortKey437(Padded(c.higher))) << c.lower;
  }
}

// A key must be as distinct as the names: two characters get one sort key exactly when they are
// one letter in two cases.
TEST(NameOrder437, EveryTwoCharactersShareASortKeyOnlyWhenTheyDifferOnlyInCase) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string key_a = text::SortKey437(std::string(1, static_cast<char>(a)));
      const std::string key_b = text::SortKey437(std::string(1, static_cast<char>(b)));
      const bool one_letter = text::UpperCase437(static_cast<uint8_t>(a)) ==
                              text::UpperCase437(static_cast<uint8_t>(b));
      // Comparing the two truths catches faults both ways: different letters that share a key, and
      // two cases of one letter that get different keys.
      EXPECT_EQ(key_a == key_b, one_letter) << a << " " << b;
    }
  }
  EXPECT_EQ(text::SortWeight437(0), 0);
  EXPECT_EQ(text::SortWeight437(' '), ' ');
  // The loop stops before Z because each step also looks at the next letter.
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    EXPECT_LT(text::SortWeight437(letter), text::SortWeight437(letter + 1)) << letter;
  }
}

// Unlike the search fold, which gives strings such as "AE" for æ, this function answers with a
// single character. A plain small letter keeps its case here: "a" stays 'a', while "á" becomes
// 'A'.
TEST(BaseLetter437, AccentedLettersGiveTheirPlainCapitalAndEverythingElseItself) {
  struct Case {
    const char* character;
    char base;
  };
  const Case cases[] = {
      {"é", 'E'}, {"É", 'E'}, {"è", 'E'}, {"ê", 'E'}, {"ë", 'E'}, {"ñ", 'N'}, {"Ñ", 'N'},
      {"ÿ", 'Y'}, {"Ç", 'C'}, {"ç", 'C'}, {"å", 'A'}, {"á", 'A'}, {"í", 'I'}, {"ó", 'O'},
      {"Ö", 'O'}, {"ú", 'U'}, {"Ü", 'U'}, {"a", 'a'}, {"Z", 'Z'}, {"7", '7'},
  };
  for (const Case& c : cases) {
    // The cast keeps codes above 0x7F from turning negative where plain char is signed.
    EXPECT_EQ(text::BaseLetter437(static_cast<unsigned char>(Cp437(c.character)[0])), c.base)
        << c.character;
  }
  for (const char* itself : {"æ", "Æ", "ß", "£", "ƒ", "ª", "α"}) {
    const std::string code = Cp437(itself);
    EXPECT_EQ(text::BaseLetter437(static_cast<unsigned char>(code[0])), code[0]) << itself;
  }
}

}  // namespace
