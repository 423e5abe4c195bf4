// The printer's reading of a byte stream: where each character lands, and the refusal of
// anything it does not know.
#include "platform/escp/escp_interpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using escp::InterpretStream;

// Building the string from two characters avoids literals such as "\x1bE", where the letter is a
// hex digit and would be taken into the escape.
std::string Esc(char command) { return std::string{'\x1b', command}; }

TEST(EscpInterpreter, RefusesWhatItDoesNotKnowNamingTheByteAndItsOffset) {
  struct Case {
    std::string stream;
    size_t offset;
    const char* reason;
  };
  // Offsets count from 0. A bad command is reported at the byte after ESC: in the title case ESC
  // is byte 7 and x is byte 8. When the stream ends too early, the offset is that of ESC itself.
  // The NUL case passes its length, as the string would otherwise end before the NUL.
  const Case cases[] = {
      {"ab\x07", 2, "unknown control byte 7 (BEL) at offset 2"},
      {"\r\n\x0c", 2, "unknown control byte 12 (FF) at offset 2"},
      {"\tx", 0, "unknown control byte 9 (HT) at offset 0"},
      {std::string("x\0", 2), 1, "unknown control byte 0 (NUL) at offset 1"},
      {"abc\x7f", 3, "unknown control byte 127 (DEL) at offset 3"},
      {Esc('M') + "title" + Esc('x'), 8, "unknown command ESC byte 120 ('x') at offset 8"},
      {Esc('3') + "\x18", 1, "unknown command ESC byte 51 ('3') at offset 1"},
      {"\r" + Esc('\x0e'), 2, "unknown command ESC byte 14 (SO) at offset 2"},
      {"label\x1b", 5, "ESC at offset 5 has no command after it (the stream ends)"},
      {"\r\x1bl", 1, "ESC l at offset 1 has no column after it (the stream ends)"},
  };
  for (const Case& c : cases) {
    escp::Interpretation result = InterpretStream(c.stream);
    EXPECT_FALSE(result.ok) << c.reason;
    EXPECT_EQ(result.failed_at, c.offset) << c.reason;
    EXPECT_EQ(result.reason, c.reason);
  }
}

// Each piece of text with where it went, for comparing with what a stream asks for.
struct Placed {
  // Positions and advances are in units of 1/120 inch, so 10 cpi is 12 units and 12 cpi is 10. The
  // advance is that of one character, not of the whole run.
  int form, line, x, advance;
  bool condensed, emphasized;
  std::string text;
  bool operator==(const Placed&) const = default;
};

// Copies only the fields that Placed compares; the offset of a run in the stream is left out and
// has its own check in the last test.
std::vector<Placed> PlacesOf(const escp::PrintedPaper& paper) {
  std::vector<Placed> placed;
  for (const escp::TextRun& run : paper.runs) {
    placed.push_back({run.form, run.line, run.x, run.advance, run.condensed, run.emphasized,
                      run.text});
  }
  return placed;
}

// Lets GoogleTest print readable places when the comparison of two lists fails.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{form " << p.form << " line " << p.line << " x " << p.x << " advance "
             << p.advance << (p.condensed ? " condensed" : "") << (p.emphasized ? " bold" : "")
             << " '" << p.text << "'}";
}

TEST(EscpInterpreter, PlacesTextByMarginPitchCondensedAndLines) {
  // The margin is set at 10 cpi: 5 columns of 12 units.
  std::string stream = Esc('l') + "\x05";
  stream += "A\r\n";                                 // line 0 at the margin, 10 cpi
  stream += Esc('M') + "BC\r\n";                     // line 1, 12 cpi
  // The literals are split because D and E are hex digits and would be read as part of the
  // escapes. D advances 6 units from the margin at 60, which puts E at 66.
  stream += "\x0f" "D" "\x12" "E\n";                 // condensed 12 cpi, then 12 cpi again
  stream += Esc('P') + Esc('\x0f') + "F" "\x12\n";   // condensed 10 cpi, LF alone returns too
  stream += Esc('E') + "G" + Esc('F') + "H\r\n";     // emphasized on and off
  stream += Esc('@') + "I";                          // reset: margin 0, 10 cpi
  escp::Interpretation result = InterpretStream(stream);
  ASSERT_TRUE(result.ok) << result.reason;
  const std::vector<Placed> expected = {
      {0, 0, 60, 12, false, false, "A"},
      {0, 1, 60, 10, false, false, "BC"},
      {0, 2, 60, 6, true, false, "D"},
      {0, 2, 66, 10, false, false, "E"},
      {0, 3, 60, 7, true, false, "F"},
      {0, 4, 60, 12, false, true, "G"},
      {0, 4, 72, 12, false, false, "H"},
      {0, 5, 60, 12, false, false, "I"},  // the head stays where the reset found it
  };
  EXPECT_EQ(PlacesOf(result.paper), expected);
  // The edges are those of the text and not of the paper: the leftmost run starts at 60, and H,
  // the farthest to the right, ends at 72 + 12 = 84.
  EXPECT_EQ(result.paper.left_edge, 60);
  EXPECT_EQ(result.paper.right_edge, 84);
  EXPECT_EQ(result.paper.forms, 1);
}

TEST(EscpInterpreter, ThePaperIsCutIntoFormsOfTwelveLines) {
  struct Case {
    std::string stream;
    int forms;
    int last_form, last_line;  // of the last text, -1 for none
  };
  const Case cases[] = {
      {"", 0, -1, -1},
      {"\r\r" + Esc('@'), 0, -1, -1},
      {"x", 1, 0, 0},
      {std::string(12, '\n'), 1, -1, -1},
      {std::string(13, '\n'), 2, -1, -1},
      {std::string(12, '\n') + "x", 2, 1, 0},
      {std::string(35, '\n') + "x\n", 3, 2, 11},
  };
  for (const Case& c : cases) {
    escp::Interpretation result = InterpretStream(c.stream);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.paper.forms, c.forms) << c.stream.size();
    if (c.last_form < 0) {
      EXPECT_TRUE(result.paper.runs.empty());
    } else {
      // Stops the test here if there is no text, because back() on an empty vector is undefined.
      ASSERT_FALSE(result.paper.runs.empty());
      EXPECT_EQ(result.paper.runs.back().form, c.last_form);
      EXPECT_EQ(result.paper.runs.back().line, c.last_line);
    }
  }
}

TEST(EscpInterpreter, UpperHalfBytesAreCharactersKeptAsTheyStand) {
  escp::Interpretation result = InterpretStream("Caf\x82 \xc9\xcd\xbb");
  ASSERT_TRUE(result.ok) << result.reason;
  // The blank does not split the text, and the bytes from 0x80 up are neither refused nor
  // converted, so one run holds the whole stream.
  ASSERT_EQ(result.paper.runs.size(), 1u);
  EXPECT_EQ(result.paper.runs[0].text, "Caf\x82 \xc9\xcd\xbb");
  EXPECT_EQ(result.paper.runs[0].offset, 0u);
}

}  // namespace
