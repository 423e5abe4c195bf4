// The small windows of Sermora as screen forms: the church name form, the category form, the
// category delete warning, the copies box and the About box. Field numbers are in visiting order;
// an update form's completion field is its last.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys/keycodes.h"
#include "platform/screen/form.h"

namespace sermora {

// Church name form: 6 by 53 at row 7, column 15.
namespace name_field {
inline constexpr int kFirst = 1, kName = 2, kMessage = 3, kCompletion = 4;
}
screen::FormLayout NameFormLayout();

// Category form: 6 by 36, placed next to the window it is opened from.
namespace category_field {
inline constexpr int kFirst = 1, kCategory = 2, kMessage = 3, kDeleteConfirmation = 4,
                     kCompletion = 5;
}
screen::FormLayout CategoryFormLayout();

// The warning before a category and its tapes are deleted: 11 by 35 at row 8, column 24. Its one
// field waits for the answer. tapes_line, when not empty, stands centred on the free line below
// the buttons.
screen::FormLayout VerifyDeleteLayout(const std::string& tapes_line = "");

// The copies box: 3 by 25 at row 9, column 29, one number entry bound to copies.
namespace copies_field {
inline constexpr int kCopies = 1;
}
screen::FormLayout HowManyLayout(int16_t& copies);

// Keys of the copies box for the labels of many tapes, named on its lower frame.
inline constexpr int kWholeSetKey = key::F(5);
inline constexpr int kDateRangeKey = key::F(6);

// The box for the labels of a range of dates: 8 by 36 at row 8, column 23; two dates and a
// category (blank: all), a message line.
namespace label_dates_field {
inline constexpr int kFirst = 1, kLast = 2, kCategory = 3, kMessage = 4;
}
screen::FormLayout LabelDatesLayout(int32_t& first_entry, int32_t& last_entry,
                                    std::string& category);

// The About box: 14 by 35 at row 5, column 24, with the maker's lines of the build.
screen::FormLayout AboutLayout();

// Most copies the box accepts (two digits).
inline constexpr int kMostCopies = 99;

}  // namespace sermora
