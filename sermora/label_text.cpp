/*
 * Builds the label's texts from stored fields, with one test for set membership deciding both the
 * word and the separator so that they appear or vanish together.
 */
#include "sermora/label_text.h"

#include "framework/center_text.h"
#include "framework/globals.h"
#include "platform/dates/dates.h"

namespace sermora {
namespace {

constexpr int kMonthDayShortYear = 1;
constexpr std::size_t kSetNumberWidth = 2;

// Empty text counts as blank too, since the search then finds nothing.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::string LabelDate(int32_t day_number) {
  return dates::FormatDate(day_number, kMonthDayShortYear);
}

// Before centring, "Smith  ", 10/05/93 and "7 PM " give "Smith 10/05/93, 7 PM", 20 characters.
std::string SpeakerLine(const LabelFields& fields, std::size_t width) {
  std::string line(framework::Trimmed(fields.speaker));
  line += ' ';
  line += framework::Trimmed(LabelDate(fields.date));
  line += ", ";
  line += framework::Trimmed(fields.time);
  return framework::CenteredText(line, width);
}

bool IsPartOfSet(const LabelFields& fields) {
  return !IsBlank(fields.set_number) && !IsBlank(fields.set_total);
}

std::string SetWord(const LabelFields& fields) { return IsPartOfSet(fields) ? "Set" : "   "; }

std::string SetSeparator(const LabelFields& fields) { return IsPartOfSet(fields) ? "/" : " "; }

std::string SetNumberText(std::string_view number) {
  // "123" becomes "12", "7" becomes "7 " and empty text two blanks.
  std::string text(number.substr(0, kSetNumberWidth));
  text.resize(kSetNumberWidth, ' ');
  return text;
}

}  // namespace sermora
