// Terminal bytes of arbitrary content, decoded as the backend decodes them. Properties: the
// decoder never claims more bytes than it was given; once the wait for the rest of a sequence is
// over it always makes progress (else the program would hang); and bytes that arrive one at a
// time decode to the same events as the same bytes arriving at once; and whatever the body of an
// OSC, DCS, APC or PM string, the string gives no event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/term/bytes/input_decoder.h"

namespace {

term::DecoderOptions OptionsFrom(uint8_t choice) {
  term::DecoderOptions options;
  options.ctrl_h_is_backspace = (choice & 1) != 0;
  options.high_bytes = (choice & 2)   ? term::HighBytes::kUtf8
                       : (choice & 8) ? term::HighBytes::kMeta
                                      : term::HighBytes::kCharacters;
  if (choice & 4) {
    // A terminal description's own strings, overlapping the built-in ones.
    options.terminal_keys = {{"\x1bOP", 2049}, {"\x1b[11~", 2049}, {"\x1b[2~", 271},
                             {"\x7f", 258},    {"\x1b[Z", 276},    {"\x1bOM", 257}};
  }
  return options;
}

// Decodes pending bytes as far as they go; with timed_out the rest is decoded too.
void DecodePending(term::InputDecoder& decoder, std::string& pending, bool timed_out,
                   std::vector<term::InputEvent>& events) {
  while (!pending.empty()) {
    size_t used = decoder.Decode(pending, timed_out, events);
    fuzz::Require(used <= pending.size(), "the decoder used more bytes than it was given");
    if (used == 0) {
      fuzz::Require(!timed_out, "the decoder made no progress after the wait was over");
      return;
    }
    pending.erase(0, used);
  }
}

bool SameEvent(const term::InputEvent& a, const term::InputEvent& b) {
  if (a.type != b.type || a.key != b.key) return false;
  if (a.type != term::InputEvent::Type::Mouse) return true;
  return a.mouse.action == b.mouse.action && a.mouse.button == b.mouse.button &&
         a.mouse.row == b.mouse.row && a.mouse.column == b.mouse.column;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const term::DecoderOptions options = OptionsFrom(data[0]);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  term::InputDecoder whole_decoder(options);
  std::vector<term::InputEvent> whole;
  std::string pending(bytes);
  DecodePending(whole_decoder, pending, false, whole);
  DecodePending(whole_decoder, pending, true, whole);

  term::InputDecoder trickle_decoder(options);
  std::vector<term::InputEvent> trickle;
  pending.clear();
  for (char byte : bytes) {
    pending.push_back(byte);
    DecodePending(trickle_decoder, pending, false, trickle);
  }
  DecodePending(trickle_decoder, pending, true, trickle);

  fuzz::Require(whole.size() == trickle.size(),
                "bytes one at a time give another number of events than all at once");
  for (size_t i = 0; i < whole.size(); ++i) {
    fuzz::Require(SameEvent(whole[i], trickle[i]),
                  "bytes one at a time give other events than all at once");
  }
  for (const term::InputEvent& event : whole) {
    if (event.type == term::InputEvent::Type::Mouse) {
      fuzz::Require(event.mouse.row >= 1 && event.mouse.column >= 1,
                    "a mouse event outside the terminal");
    }
  }

  // The same bytes as the body of a terminal string (without the controls, which no string
  // holds), then a letter: only the letter comes out.
  std::string body;
  for (char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) body.push_back(byte);
  }
  static const char* const kIntroducers[] = {"\x1b]", "\x1bP1", "\x1b_", "\x1b^"};
  static const char* const kEnds[] = {"\x07", "\x1b\\"};
  const char* introducer = kIntroducers[data[0] % 4];
  const char* end = kEnds[(data[0] >> 2) % 2];
  term::InputDecoder string_decoder(options);
  std::vector<term::InputEvent> after_string;
  pending = std::string(introducer) + body + end + "x";
  DecodePending(string_decoder, pending, false, after_string);
  DecodePending(string_decoder, pending, true, after_string);
  fuzz::Require(after_string.size() == 1 && after_string[0].type == term::InputEvent::Type::Key &&
                    after_string[0].key == 'x',
                "a terminal string gave events of its own");
  return 0;
}
