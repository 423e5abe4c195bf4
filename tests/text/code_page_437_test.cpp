// UTF-8 at the edges against code page 437 inside: every character the code page holds makes
// the round trip, and what it cannot hold or what is not UTF-8 is refused at its byte offset.
#include "platform/text/code_page_437.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage437, EveryTextCodeRoundTripsThroughUtf8) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;  // the house is a picture character, never text
    std::string one(1, static_cast<char>(code));
    text::Utf8Conversion back = text::Utf8ToCp437(text::Cp437ToUtf8(one));
    ASSERT_TRUE(back.ok) << "code " << code << ": " << back.reason;
    EXPECT_EQ(back.cp437, one) << "code " << code;
  }
}

TEST(CodePage437, ConvertsWordsBothWays) {
  struct Case {
    std::string utf8, cp437;
  } cases[] = {
      {"Jos\xC3\xA9", "Jos\x82"},  // é
      {"Stra\xC3\x9F"
       "e",
       "Stra\xE1"
       "e"},                                       // ß
      {"\xC2\xBD price", "\xAB price"},            // ½
      {"line\r\nnext\tcol", "line\r\nnext\tcol"},  // controls of a CSV pass through
      {"", ""},
  };
  for (const Case& c : cases) {
    text::Utf8Conversion to = text::Utf8ToCp437(c.utf8);
    ASSERT_TRUE(to.ok) << c.utf8;
    EXPECT_EQ(to.cp437, c.cp437);
    EXPECT_EQ(text::Cp437ToUtf8(c.cp437), c.utf8);
  }
}

TEST(CodePage437, RefusesWhatItCannotHoldAtItsOffset) {
  struct Case {
    std::string utf8;
    size_t offset;
    const char* reason_part;
  } cases[] = {
      {"5 \xE2\x82\xAC", 2, "cannot hold"},  // the euro sign
      {"ab\xE4\xB8\xAD", 2, "cannot hold"},  // a CJK character
      {"x\xC3", 1, "not UTF-8"},             // cut short
      {"\xC0\xAF", 0, "not UTF-8"},          // overlong slash
      {"ok\xED\xA0\x80", 2, "not UTF-8"},    // a surrogate
      {"\xE9t\xE9", 0, "not UTF-8"},         // Latin-1, not UTF-8
      {"bell\x07", 4, "cannot hold"},        // a control
  };
  for (const Case& c : cases) {
    text::Utf8Conversion to = text::Utf8ToCp437(c.utf8);
    EXPECT_FALSE(to.ok) << c.utf8;
    EXPECT_EQ(to.failed_at, c.offset) << c.utf8;
    EXPECT_NE(to.reason.find(c.reason_part), std::string::npos) << to.reason;
  }
}

// A record's text keeps every byte on its way through UTF-8 and back: the picture characters of
// the controls and the null's symbol come back as those codes; controls themselves are refused.
TEST(CodePage437, EveryByteOfARecordsTextRoundTripsThroughUtf8) {
  for (int code = 0x00; code <= 0xFF; ++code) {
    const std::string one = "a" + std::string(1, static_cast<char>(code)) + "z";
    const std::string utf8 = text::Cp437TextToUtf8(one);
    for (char byte : utf8) {
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "code " << code << " went out as a control";
    }
    text::Utf8Conversion back = text::Utf8TextToCp437(utf8);
    ASSERT_TRUE(back.ok) << "code " << code << ": " << back.reason;
    EXPECT_EQ(back.cp437, one) << "code " << code;
  }
  EXPECT_EQ(text::Cp437TextToUtf8("\x15"), "\xC2\xA7");  // the section sign, as the screen has it
  for (const char* control : {"a\tb", "a\nb", "a\rb", "bell\x07", "a\x7F"}) {
    text::Utf8Conversion refused = text::Utf8TextToCp437(control);
    EXPECT_FALSE(refused.ok) << control;
    EXPECT_NE(refused.reason.find("control character"), std::string::npos) << refused.reason;
  }
}

}  // namespace
