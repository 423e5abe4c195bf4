// Renaming or deleting a category carries over to its tapes; the warning box guards the delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eCategoryCascade : public EndToEnd {
 protected:
  // Where the category table lists the categories.
  static constexpr int kFirstCategoryRow = 4, kLastCategoryRow = 16;
  static constexpr int kNameColumn = 6, kNameWidth = 20;

  void SeedCatalog() {
    CreateSermoraFiles();
    SeedCategories({"Youth", "Choir", "Men"});
    SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "Youth", "", ""},
               {DayNumber(1993, 2, 7), "9:00am", "Smith", "Choir Sunday", "Choir", "", ""},
               {DayNumber(1993, 3, 7), "7:00pm", "Brown", "Youth Rally", "youth", "", ""},
               {DayNumber(1993, 4, 4), "8:00am", "Green", "Men's Breakfast", "Men", "", ""}});
    session_ = StartSermora();
    ASSERT_TRUE(session_->WaitFor("Men's Breakfast")) << session_->Describe();
  }

  // Opens the category table from the menu and moves the highlight to the category with the
  // locator. When the highlight starts there it is first moved one down, so that its coming back
  // shows the locator did it.
  void HighlightCategory(const std::string& typed, const std::string& category) {
    session_->Key("M-t");
    ASSERT_TRUE(session_->WaitFor("Change    Delete")) << session_->Describe();
    ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return !HighlightedCategory().empty(); }))
        << session_->ScreenWithEscapes();
    if (HighlightedCategory() == category) {
      session_->Key("Down");
      ASSERT_TRUE(TmuxTerminal::WaitUntil([&] {
        std::string shown = HighlightedCategory();
        return !shown.empty() && shown != category;
      })) << session_->ScreenWithEscapes();
    }
    session_->Type(typed);
    ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return HighlightedCategory() == category; }))
        << "the locator did not reach " << category << ". " << session_->ScreenWithEscapes();
  }

  // The category the table's highlight is on (its row is drawn in other colours than the
  // table's blank edge), or "" when none is.
  std::string HighlightedCategory() const {
    for (int row = kFirstCategoryRow; row <= kLastCategoryRow; ++row) {
      if (session_->StyleAt(row, kNameColumn).background !=
          session_->StyleAt(row, kNameColumn - 2).background) {
        std::string name = session_->TextAt(row, kNameColumn, kNameWidth);
        return name.substr(0, name.find_last_not_of(' ') + 1);
      }
    }
    return "";
  }

  std::vector<std::string> Categories() const { return ExportRows("CATEGORY.DAT", "CATEGORYK1"); }
  std::vector<std::string> TapeCategories() const {
    std::vector<std::string> names;
    for (const std::string& row : ExportRows("TAPES.DAT", "DATEK1")) {
      // DATE,TIME,SPEAKER,TITLE,CATEGORY,...: the fifth field.
      size_t at = 0;
      for (int comma = 0; comma < 4; ++comma) at = row.find(',', at) + 1;
      names.push_back(row.substr(at, row.find(',', at) - at));
    }
    return names;
  }

  std::unique_ptr<TmuxTerminal> session_;
};

TEST_F(E2eCategoryCascade, RenamingMovesEveryTapeOfTheCategory) {
  SeedCatalog();
  ASSERT_NO_FATAL_FAILURE(HighlightCategory("you", "Youth"));
  session_->Key("Enter");
  ASSERT_TRUE(session_->WaitFor("Category will be Changed")) << session_->Describe();
  session_->Type("Young Adults");
  session_->Key("Enter");
  ASSERT_TRUE(session_->WaitForGone("Category will be Changed")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("Young Adults")) << session_->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return TapeCategories() ==
           std::vector<std::string>{"Young Adults", "Choir", "Young Adults", "Men"};
  })) << Export("TAPES.DAT");
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Choir", "Men", "Young Adults"}));
}

TEST_F(E2eCategoryCascade, DeletingAfterYesRemovesTheCategoryAndItsTapes) {
  SeedCatalog();
  ASSERT_NO_FATAL_FAILURE(HighlightCategory("cho", "Choir"));
  session_->Key("DC");
  ASSERT_TRUE(session_->WaitFor("Be Very Careful")) << session_->Describe();
  EXPECT_TRUE(session_->WaitFor("Do you really want to do this?")) << session_->Describe();
  ASSERT_TRUE(session_->ClickOn("Yes")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("Press Enter to Delete Category")) << session_->Describe();
  session_->Key("Enter");
  ASSERT_TRUE(session_->WaitForGone("Press Enter to Delete")) << session_->Describe();
  // The tapes go after the category.
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return TapeCategories() == std::vector<std::string>{"Youth", "youth", "Men"};
  })) << Export("TAPES.DAT");
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Men", "Youth"}));
  // Back at the main screen, the deleted tape is gone from the table.
  session_->Key("Escape");
  ASSERT_TRUE(session_->WaitForGone("Change    Delete")) << session_->Describe();
  EXPECT_TRUE(session_->WaitForGone(" 2/07/93")) << session_->Describe();
}

struct Refusal {
  const char* name;
  const char* key;  // tmux key name, or "" for a click on "No"
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class E2eCategoryDeleteRefused : public E2eCategoryCascade,
                                 public ::testing::WithParamInterface<Refusal> {};

TEST_P(E2eCategoryDeleteRefused, NothingIsDeletedAndTheMainScreenStartsAfresh) {
  SeedCatalog();
  ASSERT_NO_FATAL_FAILURE(HighlightCategory("men", "Men"));
  session_->Key("DC");
  ASSERT_TRUE(session_->WaitFor("Be Very Careful")) << session_->Describe();
  if (*GetParam().key) {
    session_->Key(GetParam().key);
  } else {
    ASSERT_TRUE(session_->ClickOn("No ")) << session_->Describe();
  }
  ASSERT_TRUE(session_->WaitForGone("Be Very Careful")) << session_->Describe();
  // Every window closes: the category table too.
  ASSERT_TRUE(session_->WaitForGone("Change    Delete")) << session_->Describe();
  EXPECT_TRUE(session_->WaitFor("Pop up calendar")) << session_->Describe();
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Choir", "Men", "Youth"}));
  EXPECT_EQ(TapeCategories().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eCategoryDeleteRefused,
                         ::testing::Values(Refusal{"Escape", "Escape"}, Refusal{"ClickNo", ""}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return info.param.name;
                         });

TEST_F(E2eCategoryCascade, UnknownCategoryInTheTapeFormOffersTheTableAndEscapeKeepsTheText) {
  SeedCatalog();
  session_->Key("IC");
  ASSERT_TRUE(session_->WaitFor("Label will be Added")) << session_->Describe();
  session_->Type("New Tape");
  // Straight to the category field by a click on it.
  session_->Click(14, 45);
  session_->MoveMouse(25, 80);  // keep the pointer off the field
  ASSERT_TRUE(session_->WaitFor("Enter the label's category")) << session_->Describe();
  session_->Type("Ladies");
  session_->Key("Enter");
  ASSERT_TRUE(session_->WaitFor("Change    Delete")) << session_->Describe();
  session_->Key("Escape");
  ASSERT_TRUE(session_->WaitForGone("Change    Delete")) << session_->Describe();
  EXPECT_TRUE(session_->WaitFor("Enter the label's category")) << session_->Describe();
  EXPECT_EQ(session_->TextAt(14, 44, 6), "Ladies") << session_->Describe();
  EXPECT_EQ(Categories().size(), 3u);
}

}  // namespace
}  // namespace e2e
