// Finding a tape by a word: the search over the catalog (table order, case and accents, the
// wrap, nothing found), then the Find window on the main screen.
#include <gtest/gtest.h>

#include "platform/keys/keycodes.h"
#include "sermora/find_window.h"
#include "sermora/tape_search.h"
#include "sermora_run.h"

namespace sermora_test {
namespace {

class FindTest : public SermoraRunTest {
 protected:
  // Added out of date order, so that the order of the slots is not the table's. In date order:
  // Easter Sunrise, FORGIVING others, The Sermon on Forgiveness, Easter Vigil, Advent, Straße to
  // Emmaus.
  static void AddCatalog() {
    AddTape({1, 5, 1993, "10:30am", "Smith", "The Sermon on Forgiveness", "Adults", "", ""});
    AddTape({1, 1, 1993, "7:00am", "Jones", "Easter Sunrise", "Youth", "", ""});
    AddTape({1, 10, 1993, "9:00am", "P\x8Are No\x89l", "Advent", "Youth", "", ""});  // Père Noël
    AddTape({1, 3, 1993, "10:30am", "Smith", "FORGIVING others", "Adults", "", ""});
    AddTape({1, 7, 1993, "7:00pm",
             "Jos\x82 Nu\xA4"
             "ez",
             "Easter Vigil", "Youth", "", ""});
    AddTape({1, 12, 1993, "9:00am", "Dr. Wei\xE1",
             "Stra\xE1"
             "e to Emmaus",
             "Adults", "", ""});  // ß
    // A tape deleted again: its free slot still holds its bytes, and must never be found.
    AddTape({1, 8, 1993, "7:00pm", "Gone", "Forgiveness deleted", "Youth", "", ""});
    sermora::TapesFile file;
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    ASSERT_TRUE(file.Get(7).ok());
    ASSERT_TRUE(file.Delete().ok());
  }
  static std::string TitleAt(sermora::TapesFile& file, int32_t position) {
    if (position == 0) return "(none)";
    EXPECT_TRUE(file.Get(position).ok());
    return file.TITLE.Trimmed();
  }
  // The date key's entry of the tape with that title ("" for the start).
  static sermora::FindStart EntryOf(sermora::TapesFile& file, const std::string& title) {
    if (title.empty()) return {};
    EXPECT_TRUE(file.SetKeyStart(sermora::TapesFile::DATEK1).ok());
    while (file.Next().ok()) {
      if (file.TITLE.Trimmed() == title) return sermora::BufferEntry(file);
    }
    ADD_FAILURE() << "no tape " << title;
    return {};
  }
};

TEST_F(FindTest, FindsTheNextTapeInDateOrderByTitleOrSpeakerIgnoringCaseAndAccents) {
  AddCatalog();
  struct Case {
    const char* text;
    const char* after;  // "" from the start
    const char* found;
    bool wrapped;
  };
  const Case cases[] = {
      {"forgiv", "", "FORGIVING others", false},  // case of the title
      {"forgiv", "FORGIVING others", "The Sermon on Forgiveness", false},
      {"FORGIV", "The Sermon on Forgiveness", "FORGIVING others", true},  // wraps
      {"sermon on f", "", "The Sermon on Forgiveness", false},            // several words
      {"easter", "Easter Sunrise", "Easter Vigil", false},                // the next, not itself
      {"easter", "Easter Vigil", "Easter Sunrise", true},
      {"smith", "The Sermon on Forgiveness", "FORGIVING others", true},  // by the speaker
      {"pere noel", "", "Advent", false},                                // accents in the record
      {"P\x8ARE", "", "Advent", false},                                  // and in the text: PèRE
      {"nunez", "", "Easter Vigil", false},                              // ñ
      {"JOS\x90", "", "Easter Vigil", false},                            // É finds é
      {"advent", "Advent", "Advent", true},                              // the only one: itself
      {"strasse", "",
       "Stra\xE1"
       "e to Emmaus",
       false},  // ß as SS
      {"weiss", "Advent",
       "Stra\xE1"
       "e to Emmaus",
       false},
      {"deleted", "", "(none)", false},  // a deleted tape
      {"baptism", "Easter Sunrise", "(none)", false},
      {"   ", "", "(none)", false},  // blank finds nothing
  };
  sermora::TapesFile file;
  ASSERT_TRUE(file.Open(store::Access::kShared).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after " + c.after);
    const sermora::FindStart after = EntryOf(file, c.after);
    store::Result<sermora::TapeMatch> match = sermora::FindTape(file, c.text, after);
    ASSERT_TRUE(match.ok()) << match.status.ToString();
    EXPECT_EQ(TitleAt(file, match.value.position), c.found);
    EXPECT_EQ(match.value.wrapped, c.wrapped);
  }
}

// Beyond the tapes the search looks at through the key, the scan of the whole file decides: it
// must give the same next tape, in the table's order and not the file's.
TEST_F(FindTest, FarBeyondTheStartTheScanFindsTheSameNextTape) {
  constexpr int kTapes = 6000;
  {
    sermora::TapesFile file;
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    store::RecordFile::ChangeBatch batch(file);
    for (int day = kTapes; day >= 1; --day) {  // newest first: slots against the date order
      file.ClearRecord();
      file.DATE = dates::DayNumber(1, 1, 1990) + day;
      file.TIME = "10:30am";
      file.SPEAKER = "Smith";
      const bool needle = day == 10 || day == 5990 || day == 5995;
      file.TITLE = needle ? "Zeal for the House " + std::to_string(day) : "Filler";
      ASSERT_TRUE(file.Add().ok());
    }
    ASSERT_TRUE(batch.End().ok());
  }
  sermora::TapesFile file;
  ASSERT_TRUE(file.Open(store::Access::kShared).ok());
  struct Case {
    const char* after;
    const char* found;
    bool wrapped;
  };
  const Case cases[] = {
      {"Zeal for the House 10", "Zeal for the House 5990", false},
      {"Zeal for the House 5990", "Zeal for the House 5995", false},
      {"Zeal for the House 5995", "Zeal for the House 10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    store::Result<sermora::TapeMatch> match =
        sermora::FindTape(file, "ZEAL FOR", EntryOf(file, c.after));
    ASSERT_TRUE(match.ok());
    EXPECT_EQ(TitleAt(file, match.value.position), c.found);
    EXPECT_EQ(match.value.wrapped, c.wrapped);
  }
}

TEST_F(FindTest, AFileThatCannotBeReadIsAFailureNotNothingFound) {
  AddCatalog();
  sermora::TapesFile file;  // never opened
  store::Result<sermora::TapeMatch> match = sermora::FindTape(file, "forgiv", {});
  EXPECT_FALSE(match.ok());
  EXPECT_EQ(match.status.code(), 37);  // FILE NOT OPEN
}

TEST_F(FindTest, TheFindWindowMovesTheHighlightAndLeavesItOnTheTapeFound) {
  AddCatalog();
  Pause();
  Check([&] {
    EXPECT_EQ(Text(24, 2, 18), "F9 Pop up calendar");
    EXPECT_EQ(Text(24, 23, 18), "Ctrl-F Find a tape");
    EXPECT_EQ(screen::Current().AttrAt(12, 2), 0x70);  // the newest highlighted
  });
  Keys({sermora::kFindKey});
  Pause();
  Check([&] { EXPECT_EQ(Text(20, 40, 6), " Find "); });
  Type("forgiv");
  Keys({key::Enter});
  Pause();
  Check([&] {
    // After the newest there is none: the first one from the start, and the window says so.
    EXPECT_EQ(screen::Current().AttrAt(8, 2), 0x70);
    EXPECT_NE(screen::Current().AttrAt(12, 2), 0x70);
    EXPECT_NE(Text(7, 42, 35).find("FORGIVING others"), std::string::npos);
    EXPECT_NE(Text(22, 40, 38).find("Went on from the top of the list"), std::string::npos);
  });
  Keys({key::Enter});
  Pause();
  Check([&] {
    EXPECT_EQ(screen::Current().AttrAt(9, 2), 0x70);
    EXPECT_EQ(Text(22, 40, 38), std::string(38, ' '));
  });
  Keys({key::Esc});
  Pause();
  Check([&] {
    // The window has gone and the tape found stays highlighted, its label on the cassette.
    EXPECT_EQ(Text(21, 40, 6), std::string(6, ' '));
    EXPECT_EQ(screen::Current().AttrAt(9, 2), 0x70);
    EXPECT_NE(Text(7, 42, 35).find("The Sermon on Forgiveness"), std::string::npos);
  });
  Keys({sermora::kFindKey});
  Type("baptism");
  Keys({key::Enter});
  Pause();
  Check([&] {
    EXPECT_NE(Text(22, 40, 38).find("No tape holds this text"), std::string::npos);
    EXPECT_EQ(screen::Current().AttrAt(9, 2), 0x70);
  });
  Keys({key::Esc, key::Esc});
  EXPECT_EQ(Run(), 0);
}

}  // namespace
}  // namespace sermora_test
