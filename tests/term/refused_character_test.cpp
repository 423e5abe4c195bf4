// A typed character the code page cannot hold comes as a refusal that names the character, so the
// program can say which it was.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/term/bytes/input_decoder.h"

namespace term {
namespace {

std::vector<char32_t> Refused(std::string_view bytes, DecoderOptions options = {}) {
  InputDecoder decoder(std::move(options));
  std::vector<InputEvent> events;
  size_t used = decoder.Decode(bytes, false, events);
  decoder.Decode(bytes.substr(used), true, events);
  std::vector<char32_t> refused;
  for (const InputEvent& event : events) {
    if (event.type == InputEvent::Type::Refused) refused.push_back(event.refused);
  }
  return refused;
}

TEST(RefusedCharacter, TheRefusalNamesTheCharacterTyped) {
  EXPECT_EQ(Refused("J\xC3\x93VENES"), (std::vector<char32_t>{U'\u00D3'}));  // Ó in UTF-8
  EXPECT_EQ(Refused("\xE2\x82\xAC"), (std::vector<char32_t>{U'\u20AC'}));    // the euro sign
  EXPECT_EQ(Refused("\xC3\xA9"), (std::vector<char32_t>{})) << "é is in the code page";
  DecoderOptions latin1;
  latin1.high_bytes = HighBytes::kCharacters;
  EXPECT_EQ(Refused("\xC1", latin1), (std::vector<char32_t>{U'\u00C1'}));  // Á in Latin-1
}

}  // namespace
}  // namespace term
