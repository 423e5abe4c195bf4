/*
 * Generates small catalogs in a scratch folder and reads them back through the same record classes
 * the generator writes with, checking dates, weekdays, sets and category shares. Other tests cover
 * the refusals, with their codes and message, and call MakeTape directly to compare tapes from
 * equal and different seeds. The figures expected here follow from the generator's word lists and
 * service times, so a change there may need one here.
 */
#include "tools/catalog_generator/catalog_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/dates/dates.h"
#include "sermora/records.h"
#include "tests/support/scratch_folder.h"
#include "tools/recfile/commands.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder is declared before the path taken from it, because members are initialised in
// the order of their declaration.
class CatalogFolder : public ::testing::Test {
 protected:
  std::string File(const char* name) const { return scratch.File(name); }

  test_support::ScratchFolder scratch{"catalog-test"};
  const std::string folder = scratch.path();
};

TEST_F(CatalogFolder, TheProgramOpensTheCatalogAndEveryCategoryGetsItsShare) {
  catalog::CatalogOptions options;
  // A multiple of the 40 default categories, so that each one gets exactly 2000 / 40 = 50 tapes.
  options.tapes = 2000;
  options.first_year = 2026;  // one year only: many services fall in its last week
  ASSERT_TRUE(catalog::GenerateCatalog(folder, options).ok());

  for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    std::ostringstream out, err;
    // The record file tool runs inside the test, and its error text is shown if a file does not
    // verify.
    EXPECT_EQ(recfile::Run({"verify", File(name)}, out, err), 0) << name << ": " << err.str();
  }
  sermora::TapesFile tapes(File("TAPES.DAT"));
  ASSERT_TRUE(tapes.Open(store::Access::kShared).ok());
  EXPECT_EQ(tapes.RecordCount().value, 2000);
  std::map<std::string, int> per_category;
  const int32_t first = dates::DayNumber(1, 1, options.first_year);
  const int32_t last = dates::DayNumber(12, 31, options.last_year);
  // Reading by the date key, not in the order of adding, is what lets the loop expect dates that
  // never go down.
  ASSERT_TRUE(tapes.SetKeyStart(sermora::TapesFile::DATEK1).ok());
  int32_t previous = 0;
  while (tapes.Next().ok()) {
    ++per_category[tapes.CATEGORY.Trimmed()];
    EXPECT_GE(int32_t(tapes.DATE), previous);
    previous = tapes.DATE;
    EXPECT_GE(previous, first);
    EXPECT_LE(previous, last);
    // Each service on its weekday: Sunday mornings and evenings, Wednesday and Friday nights,
    // Saturday mornings.
    const std::map<std::string, int> weekday = {{"10:30am", 0}, {"10:30AM", 0}, {"9:00am", 0},
                                                {"11:00am", 0}, {"6:00pm", 0},  {"7:00pm", 3},
                                                {"7:30pm", 5},  {"10:00am", 6}};
    // An unknown time has to stop the test here, since at() on the next line would throw for it.
    ASSERT_TRUE(weekday.count(tapes.TIME.Trimmed())) << tapes.TIME.Trimmed();
    EXPECT_EQ(dates::DayOfWeek(tapes.DATE), weekday.at(tapes.TIME.Trimmed()))
        << tapes.TIME.Trimmed() << " on day " << int32_t(tapes.DATE);
    EXPECT_FALSE(tapes.TITLE.Trimmed().empty());
    EXPECT_FALSE(tapes.SPEAKER.Trimmed().empty());
    // A set number only ever comes with the set's size, and is within it.
    if (!tapes.SETNO1.Trimmed().empty()) {
      // Converting an empty text with stoi throws, so a set number without a set size also fails
      // the test.
      EXPECT_LE(std::stoi(tapes.SETNO1.Trimmed()), std::stoi(tapes.SETNO2.Trimmed()));
    }
  }
  ASSERT_EQ(per_category.size(), 40u);
  for (const auto& [name, count] : per_category) EXPECT_EQ(count, 50) << name;

  // Every tape's category is a record of CATEGORY, as the tape form requires.
  sermora::CategoryFile categories(File("CATEGORY.DAT"));
  ASSERT_TRUE(categories.Open(store::Access::kShared).ok());
  for (const auto& [name, count] : per_category) {
    // The lookup takes its key from the record buffer, so the field is filled before GetByKey is
    // called.
    categories.CATEGORY = name;
    EXPECT_TRUE(categories.GetByKey(sermora::CategoryFile::CATEGORYK1).ok()) << name;
  }
  sermora::NameFile church(File("NAME.DAT"));
  ASSERT_TRUE(church.Open(store::Access::kShared).ok());
  ASSERT_TRUE(church.Get(1).ok());
  EXPECT_EQ(church.NAME.Trimmed(), options.church_name);
}

// The second call asks for 500 tapes instead of 30, so a file that was added to or rewritten would
// show a different size.
TEST_F(CatalogFolder, AnExistingCatalogIsNeverTouched) {
  catalog::CatalogOptions options;
  options.tapes = 30;
  ASSERT_TRUE(catalog::GenerateCatalog(folder, options).ok());
  const auto size_before = fs::file_size(File("TAPES.DAT"));
  options.tapes = 500;
  store::Status again = catalog::GenerateCatalog(folder, options);
  EXPECT_EQ(again.code(), 5);
  EXPECT_EQ(fs::file_size(File("TAPES.DAT")), size_before);

  // A missing folder is named as such, not as a temporary file that could not be made.
  store::Status missing = catalog::GenerateCatalog(File("no-such-folder"), options);
  EXPECT_EQ(missing.code(), 3);
  // The whole message is compared, so rewording the detail in the generator means changing it here
  // too.
  EXPECT_EQ(missing.ToString(), "3 PATH NOT FOUND (" + File("no-such-folder") +
                                    ": no such folder; make it first (mkdir -p " +
                                    File("no-such-folder") + "))");
  // The refusal must not create the folder either.
  EXPECT_FALSE(fs::exists(File("no-such-folder")));
}

// Calling MakeTape twice with the same number shows that no state is carried from one call to the
// next.
TEST(CatalogTapes, TheSameOptionsGiveTheSameTapesAndOtherSeedsOthers) {
  catalog::CatalogOptions options;
  std::set<std::string> speakers, titles, times;
  int differing = 0;
  for (int64_t n = 0; n < 400; ++n) {
    catalog::TapeValues a = catalog::MakeTape(n, options);
    catalog::TapeValues b = catalog::MakeTape(n, options);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.speaker, b.speaker);
    EXPECT_LE(a.title.size(), 35u);
    EXPECT_LE(a.speaker.size(), 25u);
    speakers.insert(a.speaker);
    titles.insert(a.title);
    times.insert(a.time);
    catalog::CatalogOptions other = options;
    other.seed = 2;
    // Two seeds can still hit the same title by chance, as there are only 400 joined phrases, so
    // the test asks for more than 300 differences in 400 and not for all.
    if (catalog::MakeTape(n, other).title != a.title) ++differing;
  }
  // Realistic variety: many speakers and titles, the usual handful of service times.
  EXPECT_GT(speakers.size(), 100u);
  // The limits sit well below what the lists can give; they catch a generator stuck on a few
  // values, not small shifts in the draws.
  EXPECT_GT(titles.size(), 200u);
  EXPECT_GE(times.size(), 6u);
  EXPECT_GT(differing, 300);
}

}  // namespace
