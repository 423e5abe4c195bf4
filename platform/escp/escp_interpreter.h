// What an Epson ESC/P printer puts on paper for a byte stream: each piece of text with its form,
// line, column position, pitch and emphasis. It knows the commands a cassette label uses and
// nothing more; anything else is refused with the byte and its offset, never guessed at.
//
// Known: ESC l n (left margin at column n of the current pitch), ESC M and ESC P (12 and 10
// characters per inch), ESC SI or SI and DC2 (condensed on and off), ESC E and ESC F (emphasized
// on and off), ESC @ (reset), CR (back to the left margin) and LF (next line, at the left margin),
// with lines at 6 per inch on continuous paper cut into forms of 12 lines (2 inches, the pitch of
// a label strip). Bytes 32 to 126 and 128 to 255 print as code-page-437 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace escp {

// Horizontal positions are in 1/120 inch, in which every pitch is a whole number.
inline constexpr int kUnitsPerInch = 120;
inline constexpr int kLinesPerInch = 6;
inline constexpr int kLinesPerForm = 12;

// Characters per inch of the two pitches and their condensed widths, as units per character.
inline constexpr int kPicaAdvance = 12;            // 10 cpi
inline constexpr int kEliteAdvance = 10;           // 12 cpi
inline constexpr int kCondensedPicaAdvance = 7;    // 17.14 cpi
inline constexpr int kCondensedEliteAdvance = 6;   // 20 cpi

// Characters printed one after another on one line with the same pitch and emphasis.
struct TextRun {
  int form = 0;        // 0 for the first 12 lines of paper, 1 for the next, ...
  int line = 0;        // line within the form, 0 at its top
  int x = 0;           // left edge of the first character, in units from the paper's left edge
  int advance = 0;     // units per character
  bool condensed = false;
  bool emphasized = false;
  std::string text;    // code page 437 as it stood in the stream, blanks included
  size_t offset = 0;   // where the first character stood in the stream
};

struct PrintedPaper {
  std::vector<TextRun> runs;  // in stream order
  int forms = 0;              // forms the paper moved through (a form begun counts)
  int left_edge = 0;          // the leftmost place anything was printed, in units
  int right_edge = 0;         // the furthest right the head printed, in units
};

struct Interpretation {
  bool ok = true;
  PrintedPaper paper;
  size_t failed_at = 0;  // offset of the refused byte
  std::string reason;    // names the byte and its offset
};

// Lays out the stream. Refuses control bytes and ESC commands outside the list above, and an ESC
// command cut off by the end of the stream.
Interpretation InterpretStream(std::string_view stream);

}  // namespace escp
