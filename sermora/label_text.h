// The texts of a cassette label, built from one tape and the church name. The same rules serve
// the printed label and the preview on the main screen's cassette; only the widths differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sermora {

// What a label shows, as stored in the records (fixed-width texts may keep trailing blanks).
struct LabelFields {
  std::string title;
  std::string speaker;
  int32_t date = 0;  // day number; anything that is not a valid date prints as no date
  std::string time;
  std::string set_number;  // this tape's number within its set
  std::string set_total;   // tapes in the set
  std::string church;
  std::string category;  // shown on the preview only, never printed
};

// The service date as month/day/two-digit year, 8 characters, a month below 10 with a leading
// blank (" 1/05/93"); 8 blanks when the day number is not a valid date.
std::string LabelDate(int32_t day_number);

// The speaker, one blank, the date and ", " and the time, each without trailing blanks, the whole
// centred in width. A blank time leaves the line ending in the comma.
std::string SpeakerLine(const LabelFields& fields, std::size_t width);

// True when the tape belongs to a set: both set numbers hold something other than blanks.
bool IsPartOfSet(const LabelFields& fields);

// "Set" and "/" when the tape is part of a set, else blanks of the same widths.
std::string SetWord(const LabelFields& fields);
std::string SetSeparator(const LabelFields& fields);

// The set numbers cut or blank-padded to their stored width of 2.
std::string SetNumberText(std::string_view number);

}  // namespace sermora
