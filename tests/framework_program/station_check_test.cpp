// The check before a change or a delete holds the record only for the write it lets through:
// whatever it finds another station did, the record is let go at once, so that the user reading
// "Changed By Another Station" (or the delete's news) keeps no other station from the record.
#include "framework/station_check.h"

#include <vector>

#include "framework/form_action.h"
#include "framework_fixture.h"
#include "platform/store/error_code.h"

namespace framework_test {
namespace {

namespace err = platform::error;

class StationCheckTest : public FrameworkTest {
 protected:
  // A fresh category file holding the names; their positions in order.
  std::vector<int32_t> FileWith(store::RecordFile& file, std::initializer_list<const char*> names) {
    std::vector<int32_t> positions;
    EXPECT_TRUE(file.Create().ok());
    EXPECT_TRUE(file.Open(store::Access::kShared).ok());
    for (const char* name : names) {
      file.ClearRecord();
      file.FieldAt(0).SetString(name);
      EXPECT_TRUE(file.Add().ok());
      positions.push_back(file.CurrentPosition());
    }
    return positions;
  }
};

TEST_F(StationCheckTest, OnlyAnUnchangedRecordStaysHeldOtherwiseAnotherStationMayWriteItAtOnce) {
  enum class Meanwhile { kNothing, kChanged, kDeleted };
  struct Case {
    const char* what;
    int action;
    Meanwhile meanwhile;
    framework::StationCheck outcome;
  };
  const Case cases[] = {
      {"change, unchanged", framework::kActionChange, Meanwhile::kNothing,
       framework::StationCheck::kWrite},
      {"delete, unchanged", framework::kActionDelete, Meanwhile::kNothing,
       framework::StationCheck::kWrite},
      {"change, changed", framework::kActionChange, Meanwhile::kChanged,
       framework::StationCheck::kChanged},
      {"delete, changed", framework::kActionDelete, Meanwhile::kChanged,
       framework::StationCheck::kChanged},
      {"change, deleted", framework::kActionChange, Meanwhile::kDeleted,
       framework::StationCheck::kAddInstead},
      {"delete, deleted", framework::kActionDelete, Meanwhile::kDeleted,
       framework::StationCheck::kDeletedAlready},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "CAT" + std::to_string(++round) + ".DAT";
    store::RecordFile file(path, CategoryDecl());
    const int32_t shown = FileWith(file, {"Youth", "Easter"})[0];
    ASSERT_TRUE(file.Get(shown).ok());
    const store::RecordIdentity identity = file.CurrentIdentity();
    std::vector<uint8_t> shown_image(file.Record().begin(), file.Record().end());

    store::RecordFile other(path, CategoryDecl());
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other.Get(shown).ok());
    if (c.meanwhile == Meanwhile::kChanged) {
      other.FieldAt(0).SetString("Young Adults");
      ASSERT_TRUE(other.Put().ok());
    } else if (c.meanwhile == Meanwhile::kDeleted) {
      ASSERT_TRUE(other.Delete().ok());
    }

    file.FieldAt(0).SetString("Teens");  // what the user typed
    const framework::StationCheckResult check =
        framework::CheckChangedByAnotherStation(file, identity, c.action, shown_image);
    EXPECT_EQ(check.outcome, c.outcome);

    if (c.outcome == framework::StationCheck::kWrite) {
      // Held for the write that follows: the other station's write waits for it.
      EXPECT_EQ(file.HeldPosition(), shown);
      ASSERT_TRUE(other.Get(shown).ok());
      other.FieldAt(0).SetString("Not now");
      EXPECT_EQ(other.Put().code(), err::kRecordIsAlreadyHeld);
      ASSERT_TRUE(file.Release().ok());
    } else {
      EXPECT_EQ(file.HeldPosition(), 0) << "nothing may stay held";
    }
    // Let go, the record (or the one in its slot) is the other station's to hold and write now.
    if (c.meanwhile != Meanwhile::kDeleted) {
      ASSERT_TRUE(other.Hold(0).ok());
      ASSERT_TRUE(other.Get(shown).ok());
      other.FieldAt(0).SetString("Outreach");
      EXPECT_TRUE(other.Put().ok());
    }
    ASSERT_TRUE(other.Close().ok());
    ASSERT_TRUE(file.Close().ok());
  }
}

}  // namespace
}  // namespace framework_test
