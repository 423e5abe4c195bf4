// The search fold: accented letters of code page 437 as their base letters in capitals.
#include "platform/text/base_letters.h"

#include <gtest/gtest.h>

#include "platform/text/code_page_437.h"
#include "platform/text/letter_case.h"

namespace {

TEST(BaseLetters437, AccentsAndCaseFoldAwayAndNothingElseChanges) {
  struct Case {
    const char* utf8;
    const char* folded;
  };
  const Case cases[] = {
      {"é", "E"},
      {"É", "E"},
      {"è", "E"},
      {"ê", "E"},
      {"ë", "E"},
      {"ñ", "N"},
      {"Ñ", "N"},
      {"ç", "C"},
      {"Ç", "C"},
      {"ü", "U"},
      {"Ü", "U"},
      {"å", "A"},
      {"á", "A"},
      {"ÿ", "Y"},
      {"æ", "AE"},
      {"Æ", "AE"},
      {"ß", "SS"},
      {"a", "A"},
      {"Z", "Z"},
      {"7", "7"},
      {" ", " "},
      {"£", "£"},
      {"α", "α"},
      {"½", "½"},
      {"Père Noël", "PERE NOEL"},
      {"José Nuñez", "JOSE NUNEZ"},
      {"Straße", "STRASSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string text = text::Utf8ToCp437(c.utf8).cp437;
    const std::string folded = text::Utf8ToCp437(c.folded).cp437;
    EXPECT_EQ(text::BaseLettered437(text), folded);
  }
  // Every code folds to something, and a code without accents to its upper case alone.
  for (int code = 0; code < 0x80; ++code) {
    const uint8_t c = static_cast<uint8_t>(code);
    EXPECT_EQ(text::BaseLetters437(c), std::string(1, static_cast<char>(text::UpperCase437(c))));
  }
}

}  // namespace
