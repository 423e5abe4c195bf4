/*
 * Collects label texts by walking the tapes in DATEK1 order from a starting date and time. Both
 * selections share that walk and differ in where it ends and which tapes it keeps. It overwrites
 * the TAPES buffer, so a KeptTape around it brings the caller's tape back.
 */
#include "sermora/label_selection.h"

#include <string>

#include "framework/globals.h"
#include "framework/rebuild_keys.h"
#include "sermora/kept_tape.h"
#include "sermora/label_printer.h"
#include "sermora/records.h"

namespace sermora {
namespace {

// A set number as a whole number, 0 when it is none.
int SetNumber(const std::string& text) {
  const std::string digits(framework::Trimmed(text));
  // Blank, "1a" and "-1" all give 0, and stoi never sees text without digits, on which it would
  // throw.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

// Reads the tapes from the first entry of DATEK1 at or above (date, time) onwards, while
// go_on(tape in the buffer) holds; keep(tape) picks the ones labelled.
template <typename GoOn, typename Keep>
std::vector<LabelFields> ReadLabels(int32_t date, const std::string& time, GoOn go_on, Keep keep,
                                    const std::string& church) {
  std::vector<LabelFields> labels;
  TAPES.ClearRecord();
  TAPES.DATE = date;
  TAPES.TIME = time;
  if (!TAPES.SetKeyToValue(TapesFile::DATEK1).ok()) return labels;
  // go_on judges the tape just read, so the first one out of range ends the walk, while keep
  // merely skips.
  while (TAPES.Next().ok() && go_on()) {
    if (keep()) labels.push_back(TapeLabelFields(church));
  }
  return labels;
}

}  // namespace

std::vector<LabelFields> LabelsOfSet(const std::string& church) {
  // Taken first, because ReadLabels clears the buffer it comes from.
  const LabelFields tape = TapeLabelFields(church);
  const int total = IsPartOfSet(tape) ? SetNumber(tape.set_total) : 0;
  if (total <= 0) return {tape};
  KeptTape kept;
  return ReadLabels(
      tape.date, tape.time,
      [&] {
        return TAPES.DATE == tape.date &&
               framework::SameKeyValue(TAPES.TIME.GetString(), tape.time);
      },
      [&] {
        // With a total of 3, numbers 1 to 3 pass and a missing number, read as 0, fails. A
        // different title is skipped here without ending the walk.
        const int number = SetNumber(TAPES.SETNO1.GetString());
        return number >= 1 && number <= total &&
               framework::SameKeyValue(TAPES.TITLE.GetString(), tape.title);
      },
      church);
}

std::vector<LabelFields> LabelsOfDates(int32_t first, int32_t last, const std::string& category,
                                       const std::string& church) {
  if (first > last) return {};
  KeptTape kept;
  const bool any_category = framework::Trimmed(category).empty();
  return ReadLabels(
      first, "", [&] { return TAPES.DATE <= last; },
      [&] { return any_category || framework::SameKeyValue(TAPES.CATEGORY.GetString(), category); },
      church);
}

}  // namespace sermora
