/*
 * Pins down the exact bytes that a tape's label sends to the printer. One test writes a whole copy
 * by hand and compares it with LabelCopy; the others start from the same sample label, change the
 * fields they study and look at the result, mostly at fixed offsets of LabelBlock. Those offsets
 * count from the start of the block, and a copy has two carriage returns before it, so block
 * offset 8 is byte 10 of a copy.
 */
#include "sermora/label_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dates/dates.h"

namespace sermora {
namespace {

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The one-digit month and the odd length of the church name matter: the unchanged label already
// has two blanks before its date and uneven blanks around its last line.
LabelFields EasterTape() {
  LabelFields fields;
  fields.title = "Easter Sunrise";
  fields.speaker = "Jones";
  fields.date = dates::DayNumber(1, 5, 1993);
  fields.time = "7:00pm";
  fields.set_number = "1";
  fields.set_total = "2";
  fields.church = "First Baptist Church of Springfield";  // 35 characters
  return fields;
}

// The whole copy written out by hand from the label layout, so that any byte out of place shows.
TEST(LabelBytes, OneCopyIsTheFixedLayoutByteForByte) {
  const LabelFields fields = EasterTape();
  ASSERT_EQ(fields.church.size(), 35u);

  std::string expected = "\r\r";
  expected += "\x1bl\x0b";
  expected += "\n\r";
  expected += "\x1bM";
  expected += " " + Blanks(14) + "Easter Sunrise" + Blanks(14);
  expected += "\x1bP";
  expected += "\n\r";
  expected += "\x1b\x0f";
  // "Jones  1/05/93, 7:00pm" is 22 long: 20 blanks before and after in 62.
  expected += " " + Blanks(20) + "Jones  1/05/93, 7:00pm" + Blanks(20);
  expected += " \x12";
  expected += "\n\n\r";
  expected += "\x1bM";
  // "Set" begins at block offset 130 and the numbers at 130 + 3 + 31 = 164. Each number is padded
  // to two bytes, which fixes the slash at 166.
  expected += Blanks(4) + "Set" + Blanks(31) + "1 " + "/" + "2 ";
  expected += "\x1bP";
  expected += "\n\n\n\n\r";
  // The literals are split because a hex escape takes in every hex digit after it: E here, and F
  // below, would become part of the number. M, P and l are no hex digits and can follow directly.
  expected +=
      "\x1bM\x1b"
      "E";
  // 35 characters leave 7 of 42 spare: (7 + 1) / 2 = 4 blanks before and 3 after.
  expected += " " + Blanks(4) + fields.church + Blanks(3);
  expected +=
      "\x1bP\x1b"
      "F";
  expected += "\n\n\n\r";
  expected += "\x1b@";
  expected += "\r\n\r";
  expected += "\r\r\r";

  EXPECT_EQ(LabelCopy(fields), expected);
  EXPECT_EQ(LabelCopy(fields).size(), kLabelCopySize);
  EXPECT_EQ(LabelBlock(fields).size(), kLabelBlockSize);
  // Ties the two functions together: past its two leading carriage returns a copy holds the block
  // unchanged, so block offsets checked below hold for printed copies too.
  EXPECT_EQ(LabelCopy(fields).substr(2, kLabelBlockSize), LabelBlock(fields));
}

struct SpeakerCase {
  const char* what;
  const char* speaker;
  int month, day, year;  // 0/0/0 for date 0
  const char* time;
  const char* line;  // the line before centring
};

// Offset 57 holds the speaker line, centred in 62.
TEST(LabelBytes, SpeakerLineCases) {
  const SpeakerCase cases[] = {
      {"month below 10 gives two blanks", "Jones", 1, 5, 1993, "7:00pm", "Jones  1/05/93, 7:00pm"},
      {"month of two digits gives one", "Jones", 12, 25, 1994, "10:30am",
       "Jones 12/25/94, 10:30am"},
      {"blank time ends in the comma", "Jones", 12, 25, 1994, "", "Jones 12/25/94,"},
      {"blank speaker starts with the date", "", 12, 25, 1994, "9:00am", "12/25/94, 9:00am"},
      {"blank speaker and one-digit month", "", 3, 7, 2001, "9:00am", "3/07/01, 9:00am"},
      {"date 0 leaves the date out", "Jones", 0, 0, 0, "7:00pm", "Jones , 7:00pm"},
      {"trailing blanks of stored fields are dropped", "Smith     ", 6, 1, 2026, "11:00am ",
       "Smith  6/01/26, 11:00am"},
  };
  for (const SpeakerCase& c : cases) {
    LabelFields fields = EasterTape();
    fields.speaker = c.speaker;
    fields.time = c.time;
    // Month 0 marks a case without a date, so DayNumber is never asked for a day that does not
    // exist.
    fields.date = c.month == 0 ? 0 : dates::DayNumber(c.month, c.day, c.year);
    const std::string line = c.line;
    // The added 1 puts an odd spare blank on the left: a line of 23 leaves 39, giving 20 before
    // and 19 after.
    const std::size_t left = (62 - line.size() + 1) / 2;
    const std::string expected = Blanks(left) + line + Blanks(62 - left - line.size());
    EXPECT_EQ(LabelBlock(fields).substr(57, 62), expected) << c.what;
  }
}

struct SetCase {
  const char* number;
  const char* total;
  const char* word;     // offset 130, 3 bytes
  const char* numbers;  // offsets 164..168
};

// A number of blanks only counts as not filled. It still takes up its two bytes, so a total of 3
// without a number stays at offset 167.
TEST(LabelBytes, SetWordAndSeparatorOnlyWhenBothNumbersAreFilled) {
  const SetCase cases[] = {
      {"1", "2", "Set", "1 /2 "},
      {"1", "", "   ",
       "1   "
       " "},
      {"", "3", "   ", "   3 "},
      {"", "", "   ", "     "},
      {"12", "12", "Set", "12/12"},
      {"  ", "4", "   ", "   4 "},
  };
  for (const SetCase& c : cases) {
    LabelFields fields = EasterTape();
    fields.set_number = c.number;
    fields.set_total = c.total;
    const std::string block = LabelBlock(fields);
    EXPECT_EQ(block.substr(130, 3), c.word) << c.number << "/" << c.total;
    EXPECT_EQ(block.substr(164, 5), c.numbers) << c.number << "/" << c.total;
    EXPECT_EQ(block.size(), kLabelBlockSize);
  }
}

TEST(LabelBytes, TitleAndChurchAreCentredIn42) {
  struct Case {
    const char* text;
    std::size_t leading;
  };
  const Case cases[] = {
      {"Easter Sunrise", 14},                      // (42 - 14 + 1) / 2
      {"A", 21},                                   // odd spare room: the extra blank on the left
      {"  Leading blanks", 14},                    // leading blanks removed first
      {"", 42},                                    // all blank stays blank
      {"First Baptist Church of Springfield", 4},  // 35 characters
  };
  for (const Case& c : cases) {
    LabelFields fields = EasterTape();
    fields.title = c.text;
    fields.church = c.text;
    const std::string block = LabelBlock(fields);
    const std::string title = block.substr(8, 42);
    const std::string church = block.substr(181, 42);
    // Both fields get the same text, so once they are equal, counting the leading blanks of one
    // covers both.
    EXPECT_EQ(title, church);
    EXPECT_EQ(title.find_first_not_of(' ') == std::string::npos ? 42 : title.find_first_not_of(' '),
              c.leading)
        << "'" << c.text << "'";
  }
}

// Whatever byte a label's text holds, the stream's own commands stand where they stand for plain
// text and no other byte is one: a control byte in a text never reaches the printer as a command.
TEST(LabelBytes, NoByteOfATextReachesThePrinterAsACommand) {
  const auto is_command = [](char byte) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass as below 0x20
    // without this cast.
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x20 || b == 0x7F;
  };
  for (int code = 0x00; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    // Built by count, because a string made from a C literal would end at byte 0 and come out
    // empty.
    const std::string byte(1, static_cast<char>(code));
    // Puts the byte inside, before and after a text, and alone in a field, so trimming and
    // centring meet it in each position.
    const auto with = [&](const std::string& b) {
      LabelFields fields = EasterTape();
      fields.title = "Easter" + b + "Sunrise";
      fields.speaker = b + "Jones";
      fields.time = "7:00" + b;
      fields.set_number = b;
      fields.church = "First Baptist" + b;
      return LabelCopy(fields);
    };
    const std::string copy = with(byte);
    const std::string plain = with("x");
    // The loop indexes both copies together, so unequal lengths must stop the test here.
    ASSERT_EQ(copy.size(), plain.size());
    for (size_t i = 0; i < copy.size(); ++i) {
      if (is_command(plain[i])) {
        EXPECT_EQ(copy[i], plain[i]) << "at " << i;
      } else {
        EXPECT_FALSE(is_command(copy[i])) << "a command at " << i;
      }
    }
    // Printable text prints as itself; 0 as the blank the screen shows.
    const size_t at = plain.find("Easterx") + 6;
    // 0 is tested first because is_command holds for it too. The byte sits inside the title, where
    // it is not trimmed, so its position is the same as that of the x in the plain copy.
    const char printed = code == 0 ? ' ' : is_command(byte[0]) ? '?' : byte[0];
    EXPECT_EQ(copy[at], printed);
  }
}

}  // namespace
}  // namespace sermora
