#include "sermora/label_bytes.h"

#include "framework/center_text.h"

namespace sermora {
namespace {

constexpr char kEsc = 27;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kSi = 15;   // condensed print on (after ESC)
constexpr char kDc2 = 18;  // condensed print off

std::string Esc(char command) { return std::string{kEsc, command}; }

// A byte below 32 or 127 inside a text would reach the printer as a command of its own (a line
// feed, a form feed, the start of an ESC sequence) and move or garble the label. The field
// editor never stores one, but another station or an import may have: it prints as a question
// mark, which shows that something stood there; 0, which the screen draws blank, as a blank.
std::string Printable(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 0) {
      c = ' ';
    } else if (code < 0x20 || code == 0x7F) {
      c = '?';
    }
  }
  return text;
}

// The label's texts as they may go to the printer.
LabelFields PrintableFields(const LabelFields& fields) {
  LabelFields printable = fields;
  for (std::string* text : {&printable.title, &printable.speaker, &printable.time,
                            &printable.set_number, &printable.set_total, &printable.church}) {
    *text = Printable(std::move(*text));
  }
  return printable;
}

}  // namespace

std::string LabelBlock(const LabelFields& shown) {
  const LabelFields fields = PrintableFields(shown);
  std::string block;
  block.reserve(kLabelBlockSize);
  block += Esc('l');
  block += char{11};  // left margin at column 11
  block += {kLf, kCr};
  block += Esc('M');  // 12 characters per inch
  block += ' ';
  block += framework::CenteredText(fields.title, kPrintedTitleWidth);
  block += Esc('P');  // 10 characters per inch
  block += {kLf, kCr};
  block += Esc(kSi);
  block += ' ';
  block += SpeakerLine(fields, kPrintedSpeakerWidth);
  block += ' ';
  block += kDc2;
  block += {kLf, kLf, kCr};  // line 3 stays empty
  block += Esc('M');
  block += std::string(4, ' ');
  block += SetWord(fields);
  block += std::string(31, ' ');
  block += SetNumberText(fields.set_number);
  block += SetSeparator(fields);
  block += SetNumberText(fields.set_total);
  block += Esc('P');
  block += {kLf, kLf, kLf, kLf, kCr};
  block += Esc('M');
  block += Esc('E');  // emphasized on
  block += ' ';
  block += framework::CenteredText(fields.church, kPrintedChurchWidth);
  block += Esc('P');
  block += Esc('F');  // emphasized off
  block += {kLf, kLf, kLf, kCr};
  block += Esc('@');  // printer reset: back to 6 lines per inch
  block += {kCr, kLf, kCr};
  return block;
}

std::string LabelCopy(const LabelFields& fields) {
  std::string copy{kCr, kCr};
  copy += LabelBlock(fields);
  copy += {kCr, kCr, kCr};
  return copy;
}

}  // namespace sermora
