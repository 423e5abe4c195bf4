/*
 * Builds a made-up tape catalog whose content depends on the options alone. Each tape starts its
 * own random sequence from the seed and its number, so MakeTape can produce any tape without the
 * ones before it. GenerateCatalog first checks the folder, then writes the categories, the church
 * name and the tapes, and stops at the first status that is not ok. The category records and the
 * tapes draw on the same list with the same limit, which is what makes every tape's category exist
 * as a record.
 */
#include "tools/catalog_generator/catalog_generator.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "platform/dates/dates.h"
#include "platform/store/error_code.h"
#include "sermora/records.h"

namespace catalog {
namespace {

// A small, fast mixing function: the same (seed, n, salt) always gives the same number.
uint64_t Mix(uint64_t x) {
  // Unsigned arithmetic wraps on overflow, and the mixing relies on that. The right shifts bring
  // high bits down into the low ones, which matters because the callers take remainders by small
  // numbers.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A sequence of draws for one tape. Each draw replaces the state, so adding, dropping or moving a
// draw changes the values drawn after it, and with them the catalog a given seed produces.
class TapeRandom {
 public:
  // The shift keeps the tape number, in the low 40 bits, apart from the seed: seed 1 and tape 5
  // start from Mix(0x10000000005).
  TapeRandom(uint32_t seed, int64_t n) : state_(Mix((uint64_t{seed} << 40) ^ uint64_t(n))) {}
  uint64_t Next() { return state_ = Mix(state_); }
  template <size_t N>
  std::string_view Pick(const std::array<std::string_view, N>& words) {
    return words[Next() % N];
  }

 private:
  uint64_t state_;
};

constexpr std::array<std::string_view, 24> kFirstNames = {
    "John",  "Mary",   "James",  "Ruth",   "David",  "Sarah",  "Paul",   "Grace",
    "Peter", "Esther", "Thomas", "Martha", "Samuel", "Lydia",  "Daniel", "Hannah",
    "Mark",  "Naomi",  "Andrew", "Joyce",  "Robert", "Evelyn", "Walter", "Dorothy"};
constexpr std::array<std::string_view, 24> kLastNames = {
    "Anderson", "Baker",  "Carter", "Dawson",   "Ellis",     "Foster", "Graham", "Harris",
    "Jackson",  "Keller", "Lawson", "Mitchell", "Nelson",    "Owens",  "Porter", "Reed",
    "Sanders",  "Turner", "Vaughn", "Walker",   "Whitfield", "Young",  "Brooks", "Coleman"};
constexpr std::array<std::string_view, 6> kSpeakerTitles = {"Pastor", "Rev.",   "Dr.",
                                                            "Elder",  "Bishop", "Brother"};
constexpr std::array<std::string_view, 20> kTitleStarts = {
    "The Grace of", "Walking in",     "The Power of", "Living by",  "A Call to",
    "Faith and",    "The Promise of", "Rest in",      "Hope for",   "The Joy of",
    "Standing on",  "Return to",      "The Heart of", "Seeking",    "Blessed Are",
    "Light of",     "Strength for",   "The Way of",   "Peace with", "Lessons from"};
constexpr std::array<std::string_view, 20> kTitleEnds = {
    "God",      "the Spirit", "Prayer",     "the Cross",    "Forgiveness",
    "the Word", "Service",    "Humility",   "Patience",     "the Shepherd",
    "Tomorrow", "the Family", "Mercy",      "Thanksgiving", "Courage",
    "the Lord", "Every Day",  "the Valley", "the Harvest",  "Love"};
constexpr std::array<std::string_view, 16> kBooks = {
    "Genesis", "Exodus", "Psalm",  "Proverbs",  "Isaiah", "Matthew", "Mark", "Luke",
    "John",    "Acts",   "Romans", "Ephesians", "James",  "Hebrews", "Ruth", "Micah"};

// When services happen: the time written on the tape and the weekday it goes with.
struct ServiceTime {
  std::string_view time;
  int weekday;  // 0 Sunday
};
// Each row is equally likely, so five tapes in eight fall on a Sunday. The half past ten service
// is listed in two spellings on purpose of variety in the data, and a test that looks times up
// needs both.
constexpr std::array<ServiceTime, 8> kServiceTimes = {{{"10:30am", 0},
                                                       {"10:30AM", 0},
                                                       {"9:00am", 0},
                                                       {"11:00am", 0},
                                                       {"6:00pm", 0},
                                                       {"7:00pm", 3},
                                                       {"7:30pm", 5},
                                                       {"10:00am", 6}}};

// The longest result, "Brother Dorothy Whitfield", has 25 characters, the limit the tests hold
// speakers to. Longer entries in the name lists would break it.
std::string Speaker(TapeRandom& random) {
  // A church hears the same few dozen voices for years: a small pool of names.
  std::string name;
  // Two speakers in three get a title before the name.
  if (random.Next() % 3 != 0) {
    name += random.Pick(kSpeakerTitles);
    name += ' ';
  }
  name += random.Pick(kFirstNames);
  name += ' ';
  name += random.Pick(kLastNames);
  return name;
}

// One title in four is a scripture reference such as "Psalm 23:1", and the rest join a start and
// an end. Chapters run from 1 to 28 and verses from 1 to 30 whatever the book, so a reference need
// not exist.
std::string Title(TapeRandom& random) {
  std::string title;
  if (random.Next() % 4 == 0) {
    title = std::string(random.Pick(kBooks)) + " " + std::to_string(random.Next() % 28 + 1) + ":" +
            std::to_string(random.Next() % 30 + 1);
  } else {
    title = std::string(random.Pick(kTitleStarts)) + " " + std::string(random.Pick(kTitleEnds));
  }
  // The longest title the present lists can give is "The Promise of Thanksgiving", 27 characters,
  // so the cut matters only if longer words are added.
  return title.substr(0, 35);
}

// Open is tried only after Create succeeds, so the status returned is that of the step that
// failed.
template <typename File>
store::Status CreateAndOpen(File& file) {
  store::Status status = file.Create();
  if (status.ok()) status = file.Open(store::Access::kExclusive);
  return status;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Its order matters: a catalog with fewer categories uses the names from the front, and
// tape numbers are matched to positions in it.
const std::vector<std::string>& CategoryNames() {
  static const std::vector<std::string> names = {
      "Sunday Morning", "Sunday Evening", "Wednesday Night", "Youth",         "Easter",
      "Christmas",      "Revival",        "Missions",        "Men's Retreat", "Women's Ministry",
      "Weddings",       "Funerals",       "Baptism",         "Communion",     "Choir",
      "Children",       "Prayer Meeting", "Bible Study",     "Camp Meeting",  "Thanksgiving",
      "New Year",       "Homecoming",     "Guest Speaker",   "Conference",    "Seminar",
      "Vacation Bible", "Dedication",     "Ordination",      "Graduation",    "Mother's Day",
      "Father's Day",   "Palm Sunday",    "Good Friday",     "Advent",        "Pentecost",
      "Anniversary",    "Concert",        "Drama",           "Testimony",     "Special Music"};
  return names;
}

TapeValues MakeTape(int64_t n, const CatalogOptions& options) {
  TapeRandom random(options.seed, n);
  TapeValues tape;
  const int32_t first = dates::DayNumber(1, 1, options.first_year);
  const int32_t last = dates::DayNumber(12, 31, options.last_year);
  const ServiceTime service = kServiceTimes[random.Next() % kServiceTimes.size()];
  // The 1 added to the span makes 31 December of the last year a possible draw.
  int32_t day = first + static_cast<int32_t>(random.Next() % uint64_t(last - first + 1));
  // Adding 7 keeps the remainder from going negative: a Sunday service (0) drawn on a Friday (5)
  // gives (0 - 5 + 7) % 7 = 2 days forward.
  day += (service.weekday - dates::DayOfWeek(day) + 7) % 7;  // on to the service's weekday
  // The step forward is six days at most, so one week back is enough. With 2026 as the last year,
  // a Sunday service drawn on Thursday 31 December moves to 3 January 2027 and then back to 27
  // December.
  if (day > last) day -= 7;  // the same weekday a week earlier, still within the years
  tape.date = day;
  tape.time = service.time;
  tape.speaker = Speaker(random);
  tape.title = Title(random);
  // The limit must match the one in GenerateCatalog, or tapes could name categories that have no
  // record.
  const int categories = std::clamp<int>(options.categories, 1, int(CategoryNames().size()));
  tape.category = CategoryNames()[size_t(n % categories)];
  // About one tape in ten belongs to a set of two to four.
  if (random.Next() % 10 == 0) {
    int total = int(random.Next() % 3) + 2;
    // Between 1 and the total. The other tapes of the set are not generated to go with it.
    tape.set_number = std::to_string(random.Next() % total + 1);
    tape.set_total = std::to_string(total);
  }
  return tape;
}

store::Status GenerateCatalog(const std::string& folder, const CatalogOptions& options,
                              const std::function<void(int64_t)>& progress) {
  namespace fs = std::filesystem;
  const fs::path base(folder);
  std::error_code not_there;
  // The overload with an error code makes a failed check answer false instead of throwing, so it
  // too ends as "PATH NOT FOUND".
  if (!fs::is_directory(base, not_there)) {
    return store::Status(platform::error::kPathNotFound, folder)
        .WithDetail("no such folder; make it first (mkdir -p " + folder + ")");
  }
  // All three names are checked before the first file is created, so a refusal leaves the folder
  // as it was.
  for (const char* name : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    std::error_code ignored;
    if (fs::exists(base / name, ignored)) {
      return store::Status(platform::error::kAccessDenied, (base / name).string())
          .WithDetail("a catalog is there already");
    }
  }
  sermora::CategoryFile categories((base / "CATEGORY.DAT").string());
  store::Status status = CreateAndOpen(categories);
  const int category_count = std::clamp<int>(options.categories, 1, int(CategoryNames().size()));
  // The status in the condition covers both cases: a failed open skips the loop, and a failed add
  // ends it.
  for (int i = 0; status.ok() && i < category_count; ++i) {
    categories.ClearRecord();
    categories.CATEGORY = CategoryNames()[size_t(i)];
    status = categories.Add();
  }
  if (!status.ok()) return status;

  sermora::NameFile name((base / "NAME.DAT").string());
  status = CreateAndOpen(name);
  if (status.ok()) {
    name.ClearRecord();
    name.NAME = options.church_name;
    // The name file gets just this one record, which the tests read back as record 1.
    status = name.Add();
  }
  if (!status.ok()) return status;

  sermora::TapesFile tapes((base / "TAPES.DAT").string());
  status = CreateAndOpen(tapes);
  // A million adds write each key page once per run of adds instead of once per add.
  store::RecordFile::ChangeBatch batch(tapes);
  for (int64_t n = 0; status.ok() && n < options.tapes; ++n) {
    const TapeValues tape = MakeTape(n, options);
    tapes.ClearRecord();
    tapes.DATE = tape.date;
    tapes.TIME = tape.time;
    tapes.SPEAKER = tape.speaker;
    tapes.TITLE = tape.title;
    tapes.CATEGORY = tape.category;
    tapes.SETNO1 = tape.set_number;
    tapes.SETNO2 = tape.set_total;
    status = tapes.Add();
    // Tapes count from 0, so the first call comes at n = 9999 and reports 10,000. An empty
    // function tests as false and is skipped.
    if (progress && (n + 1) % 10000 == 0) progress(n + 1);
  }
  // The batch is ended before either status is looked at, so this happens after a failed add as
  // well. The add's error is returned first because it came first.
  store::Status ended = batch.End();
  if (!status.ok()) return status;
  if (!ended.ok()) return ended;
  // The result of closing is passed on, so a failure at that last step is not reported as success.
  return tapes.Close();
}

}  // namespace catalog
