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

}  // namespace

std::string LabelBlock(const LabelFields& fields) {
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
