/*
 * Converts both ways between code page 437 and UTF-8 through one table of glyphs, read by index on
 * the way out and searched on the way in. The string functions form two pairs that must not be
 * mixed: Cp437ToUtf8 and Utf8ToCp437 pass tab and line breaks through as controls, while
 * Cp437TextToUtf8 and Utf8TextToCp437 carry all 256 codes as glyphs so that the bytes survive the
 * round trip. Both readers share ConvertUtf8 and differ only in the lookup and the control message
 * they hand it.
 */
#include "platform/text/code_page_437.h"

#include <array>

namespace text {
namespace {

// Code page 437 as the DOS screen draws it.
constexpr std::array<char32_t, 256> kCp437 = {
    // 0x00
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 0x20 - 0x7E: ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,  // 0x7F house
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Code 0 on the way out of a record's text: the screen draws it blank, but it is not a blank.
constexpr char32_t kNullSymbol = 0x2400;

// Every glyph of the table lies below U+10000: one to three bytes.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 splits into 0xC3 0xA9: the top five bits go in the lead byte, the low six in the
    // continuation byte.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-8 to code page 437, a character at a time through code_of; the first that has none stops
// it with its place and why.
template <typename CodeOf>
Utf8Conversion ConvertUtf8(std::string_view utf8, CodeOf code_of, std::string_view control_reason) {
  Utf8Conversion result;
  // Each character takes at least one byte and yields exactly one, so this is enough for the whole
  // output.
  result.cp437.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8.substr(at), c);
    // The offset is the start of the character, even when a later byte of it is the bad one, and
    // the part converted so far is dropped.
    if (length == 0) return {false, {}, at, "is not UTF-8 text"};
    const std::optional<uint8_t> code = code_of(c);
    if (!code) {
      constexpr std::string_view kCannotHold =
          "has a character the PC character set (code page 437) cannot hold";
      return {false, {}, at, std::string(c < 0x20 || c == 0x7F ? control_reason : kCannotHold)};
    }
    result.cp437 += static_cast<char>(*code);
    at += length;
  }
  return result;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return kCp437[code]; }

std::optional<uint8_t> UnicodeToCp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
  // Matching is exact, with no look-alikes: the micro sign U+00B5 gives 0xE6, but the Greek mu
  // U+03BC gives nothing.
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (kCp437[code] == character) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char byte : cp437) {
    auto code = static_cast<uint8_t>(byte);
    // These three stay controls so that line breaks and tabs survive; the other codes below 0x20
    // become their pictures, and code 0 becomes a blank that reads back as 0x20.
    AppendUtf8((code == '\t' || code == '\n' || code == '\r') ? code : Cp437ToUnicode(code), out);
  }
  return out;
}

std::string Cp437TextToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char byte : cp437) {
    auto code = static_cast<uint8_t>(byte);
    AppendUtf8(code == 0 ? kNullSymbol : Cp437ToUnicode(code), out);
  }
  return out;
}

Utf8Conversion Utf8TextToCp437(std::string_view utf8) {
  return ConvertUtf8(
      utf8,
      [](char32_t c) -> std::optional<uint8_t> {
        // Must come before the table search, which has no entry for U+2400 and would refuse it.
        if (c == kNullSymbol) return 0;
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (std::optional<uint8_t> code = UnicodeToCp437(c)) return code;
        // UnicodeToCp437 searches only the upper half of the table, so pictures are looked up
        // here: U+263A gives 1. The search starts at 1 because entry 0 is the ordinary blank.
        for (int picture = 1; picture <= 0x7F; ++picture) {
          if ((picture < 0x20 || picture == 0x7F) && kCp437[picture] == c) {
            return static_cast<uint8_t>(picture);
          }
        }
        return std::nullopt;
      },
      "has a control character");
}

size_t DecodeUtf8(std::string_view bytes, char32_t& character) {
  if (bytes.empty()) return 0;
  auto lead = static_cast<uint8_t>(bytes[0]);
  // The high bits of the lead byte give the length; a continuation byte (10xxxxxx) or a value of
  // 0xF8 and above cannot start a character.
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  // Checked before the loop reads on, so a character cut off at the end of the input is refused
  // rather than read past.
  if (length == 0 || bytes.size() < length) return 0;
  char32_t c = length == 1   ? lead
               : length == 2 ? (lead & 0x1F)
               : length == 3 ? (lead & 0x0F)
                             : (lead & 0x07);
  for (size_t i = 1; i < length; ++i) {
    auto next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The limit is indexed by length, so slot 0 is never used. 0xC0 0x80 decodes to 0, below the
  // 0x80 that two bytes must reach, and is refused; otherwise one character would have several
  // encodings.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  character = c;
  return length;
}

Utf8Conversion Utf8ToCp437(std::string_view utf8) {
  return ConvertUtf8(
      utf8,
      [](char32_t c) -> std::optional<uint8_t> {
        // UnicodeToCp437 refuses controls, so these three are let through first.
        if (c == '\t' || c == '\n' || c == '\r') return static_cast<uint8_t>(c);
        return UnicodeToCp437(c);
      },
      "has a character the PC character set (code page 437) cannot hold");
}

}  // namespace text
