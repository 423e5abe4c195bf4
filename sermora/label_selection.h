// The tapes a print of many labels takes, read through the main table's key (date, then time),
// so the labels come out in the table's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sermora/label_text.h"

namespace sermora {

// The labels of every tape of the set of the tape in the TAPES record buffer: the tapes of the
// same date, time and title (as the keys compare texts: letter case and trailing blanks do not
// count) whose set number is 1 to the buffer tape's set total. A tape that is no part of a set
// is a set of itself. The church name is church.
std::vector<LabelFields> LabelsOfSet(const std::string& church);

// The labels of every tape dated from first to last (day numbers, both included), only of that
// category unless it is blank.
std::vector<LabelFields> LabelsOfDates(int32_t first, int32_t last, const std::string& category,
                                       const std::string& church);

}  // namespace sermora
