// The one case fold of code page 437: both letters of every case pair fold to the capital and
// match each other, and nothing else changes.
#include "platform/text/letter_case.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/case_pairs_437.h"

namespace {

TEST(LetterCase437, EveryCasePairFoldsToItsCapitalAndNothingElseChanges) {
  const auto pairs = test_support::CasePairs437();
  EXPECT_EQ(pairs.size(), 26u + 8u);  // A-Z and Ç Ü É Ä Å Æ Ö Ñ
  std::set<uint8_t> lowers;
  for (auto [lower, upper] : pairs) {
    SCOPED_TRACE(
        text::Cp437ToUtf8(std::string{static_cast<char>(lower), static_cast<char>(upper)}));
    lowers.insert(lower);
    EXPECT_EQ(text::UpperCase437(lower), upper);
    EXPECT_EQ(text::UpperCase437(upper), upper);
    const std::string small{'x', static_cast<char>(lower), 'y'};
    const std::string capital{'X', static_cast<char>(upper), 'Y'};
    EXPECT_TRUE(text::SameIgnoringCase(small, capital));
    EXPECT_EQ(text::UpperCased437(small), capital);
  }
  for (int code = 0; code < 256; ++code) {
    if (lowers.count(static_cast<uint8_t>(code)) == 0) {
      EXPECT_EQ(text::UpperCase437(static_cast<uint8_t>(code)), code) << "code " << code;
    }
  }
  EXPECT_FALSE(text::SameIgnoringCase("\x82glise", "Eglise"));  // é is no E
}

}  // namespace
