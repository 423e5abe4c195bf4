// Code page 437 is the character set of the records, the screen cells and the label bytes.
// Everything outside the program (the terminal, CSV files, other tools) speaks UTF-8. This is
// the one table between the two; convert at every edge and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The standard Unicode glyph of a code-page-437 code, as a DOS screen shows it: 0 is a blank,
// 1..31 and 127 are the screen's picture characters (smileys, arrows, the house), 255 is a
// no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// The code-page-437 code of a Unicode character, if the code page has it: ASCII as itself, the
// accented letters, boxes and symbols as their codes. Controls and the picture characters of
// codes 1..31 and 127 give nothing (text never holds those); a no-break space gives 255.
std::optional<uint8_t> UnicodeToCp437(char32_t character);

// A code-page-437 string as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

// The outcome of reading UTF-8 into code page 437. On failure, `failed_at` is the byte offset in
// the input of the character that could not be taken, and `reason` says why.
struct Utf8Conversion {
  bool ok = true;
  std::string cp437;
  size_t failed_at = 0;
  std::string reason;
};

// A record's text as UTF-8 with every byte kept: each code as the glyph the screen draws for it,
// the picture characters of 1..31 and 127 included (tab, line feed and carriage return too), and
// 0, which the screen draws blank, as U+2400 (the symbol for null), so that it is not taken for
// a blank on the way back.
std::string Cp437TextToUtf8(std::string_view cp437);

// Back again: what Cp437TextToUtf8 writes gives the same bytes. Refuses as Utf8ToCp437 does, and
// also every control character (tab, line breaks and the rest: a record's text is one line).
Utf8Conversion Utf8TextToCp437(std::string_view utf8);

// UTF-8 into code page 437. Refuses bytes that are not UTF-8 and characters that code page 437
// cannot hold; tab, newline and carriage return pass through as themselves.
Utf8Conversion Utf8ToCp437(std::string_view utf8);

// Decodes one UTF-8 character at the start of bytes. Returns how many bytes it took (0 when the
// bytes are not a whole, valid UTF-8 character) and the character.
size_t DecodeUtf8(std::string_view bytes, char32_t& character);

}  // namespace text
