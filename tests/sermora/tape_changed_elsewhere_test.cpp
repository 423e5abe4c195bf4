// Whatever field of a tape another station changed while this station had the tape form open,
// completing the form writes nothing over it: the user is told "Changed By Another Station", and
// the tape is not kept held while the user reads it.
#include <gtest/gtest.h>

#include <functional>

#include "form_fixture.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"
#include "sermora/screens.h"

namespace sermora_test {
namespace {

using sermora::TAPES;

class TapeChangedElsewhereTest : public SermoraFormTest {};

TEST_F(TapeChangedElsewhereTest, EveryFieldAnotherStationChangesStopsTheWrite) {
  struct Case {
    const char* field;
    std::function<void(sermora::TapesFile&)> change;
    std::function<bool(sermora::TapesFile&)> theirs;
  };
  const Case cases[] = {
      {"DATE", [](sermora::TapesFile& t) { t.DATE = dates::DayNumber(3, 8, 1995); },
       [](sermora::TapesFile& t) {
         return static_cast<int32_t>(t.DATE) == dates::DayNumber(3, 8, 1995);
       }},
      {"TIME", [](sermora::TapesFile& t) { t.TIME = "7:00pm"; },
       [](sermora::TapesFile& t) { return t.TIME.Trimmed() == "7:00pm"; }},
      {"SPEAKER", [](sermora::TapesFile& t) { t.SPEAKER = "Jones"; },
       [](sermora::TapesFile& t) { return t.SPEAKER.Trimmed() == "Jones"; }},
      // Only the end of the title: the last bytes of the field.
      {"TITLE", [](sermora::TapesFile& t) { t.TITLE = "Sunday Morning Service, Part Twelve"; },
       [](sermora::TapesFile& t) {
         return t.TITLE.Trimmed() == "Sunday Morning Service, Part Twelve";
       }},
      {"CATEGORY", [](sermora::TapesFile& t) { t.CATEGORY = "Youth"; },
       [](sermora::TapesFile& t) { return t.CATEGORY.Trimmed() == "Youth"; }},
      {"SETNO1", [](sermora::TapesFile& t) { t.SETNO1 = "2"; },
       [](sermora::TapesFile& t) { return t.SETNO1.Trimmed() == "2"; }},
      {"SETNO2", [](sermora::TapesFile& t) { t.SETNO2 = "3"; },
       [](sermora::TapesFile& t) { return t.SETNO2.Trimmed() == "3"; }},
  };
  AddCategory("Adults");
  AddCategory("Youth");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TAPES.ClearRecord();
    TAPES.DATE = dates::DayNumber(3, 1, 1995);
    TAPES.TIME = "9:00am";
    TAPES.SPEAKER = "Smith";
    TAPES.TITLE = "Sunday Morning Service, Part Eleven";
    TAPES.CATEGORY = "Adults";
    TAPES.SETNO1 = "1";
    TAPES.SETNO2 = "2";
    ASSERT_TRUE(TAPES.Add().ok());
    const int32_t position = TAPES.CurrentPosition();

    // Another station changes one field of the tape while this one has the form open.
    Check([&] {
      sermora::TapesFile other;
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Get(position).ok());
      c.change(other);
      ASSERT_TRUE(other.Put().ok());
    });
    Type("Mine ");
    Keys({key::CtrlEnter});
    Check([&] {
      EXPECT_EQ(Text(16, 45, 30), "  Changed By Another Station  ");
      EXPECT_TRUE(c.theirs(TAPES)) << "their version is the one now shown";
      // While the user reads the news, the tape is free for the other station.
      EXPECT_EQ(TAPES.HeldPosition(), 0);
      sermora::TapesFile other;
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Hold(0).ok());
      ASSERT_TRUE(other.Get(position).ok());
      EXPECT_TRUE(other.Put().ok()) << "the other station may write the tape again";
    });
    Keys({key::Esc});
    ASSERT_TRUE(TAPES.Get(position).ok());
    const framework::FormResult result = sermora::TapeForm(framework::kActionChange);
    EXPECT_EQ(result.action, framework::kActionChange) << "nothing written";
    EXPECT_TRUE(terminal.ScriptEmpty());

    sermora::TapesFile stored;
    ASSERT_TRUE(stored.Open(store::Access::kShared).ok());
    ASSERT_TRUE(stored.Get(position).ok());
    EXPECT_TRUE(c.theirs(stored));
    EXPECT_EQ(stored.TITLE.Trimmed().find("Mine"), std::string::npos) << stored.TITLE.Trimmed();
  }
}

}  // namespace
}  // namespace sermora_test
