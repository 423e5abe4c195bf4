// Random adds, rewrites and deletes against a reference model (an ordered set of entries), with
// a long key so that pages split and empty often. After every round the walk in both directions,
// ordinals, n-th entries and seeks must agree with the model, also after reopening and rebuilding.
// The same changes are also made inside change batches, whose key pages are written only when a
// run of writes ends: reads in the middle of a run and the files after it must agree all the same.
#include <map>
#include <optional>
#include <random>
#include <set>

#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"

namespace {

using store::Access;
using store::RecordFile;
using namespace store_test;

store::FileDecl WideDecl() {
  store::FileDecl decl;
  decl.prefix = "W";
  decl.record_length = 212;
  decl.fields = {store::StringField("NAME", 0, 200), store::LongField("NUMBER", 200),
                 store::LongField("SERIAL", 204), store::LongField("SPARE", 208)};
  decl.keys = {{"BYNAME", {"NAME", "NUMBER"}, true, true}, {"BYNUMBER", {"NUMBER"}, true, true}};
  return decl;
}

using Entry = std::pair<std::string, int32_t>;  // upper-cased name and number, then position

class Model {
 public:
  std::map<int32_t, std::pair<std::string, int32_t>> records;   // position -> (name, number)
  std::set<std::tuple<std::string, int32_t, int32_t>> by_name;  // (NAME, number, position)
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void CheckAgainstModel(RecordFile& file, const Model& model) {
  ASSERT_EQ(file.RecordCount().value, static_cast<int64_t>(model.records.size()));
  std::vector<int32_t> expected;
  for (const auto& [name, number, position] : model.by_name) expected.push_back(position);
  std::vector<int32_t> forward, backward;
  ASSERT_TRUE(file.SetKeyStart(0).ok());
  store::Status step;
  while ((step = file.Next()).ok()) forward.push_back(file.CurrentPosition());
  ASSERT_EQ(step.code(), platform::error::kRecordNotAvailable);
  ASSERT_TRUE(file.SetKeyEnd(0).ok());
  while (file.Previous().ok()) backward.push_back(file.CurrentPosition());
  std::reverse(backward.begin(), backward.end());
  ASSERT_EQ(forward, expected);
  ASSERT_EQ(backward, expected);
  for (size_t i = 0; i < expected.size(); i += 1 + expected.size() / 23) {
    ASSERT_TRUE(file.SetKeyToOrdinal(0, static_cast<int64_t>(i + 1)).ok());
    ASSERT_TRUE(file.Next().ok());
    ASSERT_EQ(file.CurrentPosition(), expected[i]);
    ASSERT_EQ(file.OrdinalPosition(0).value, static_cast<int64_t>(i + 1));
  }
  // A seek to a value lands on the first entry not below it.
  for (const auto& probe : {std::string("M"), std::string("b"), std::string("zzz")}) {
    file.ClearRecord();
    file.FieldAt(0).SetString(probe);
    ASSERT_TRUE(file.SetKeyToValue(0).ok());
    auto it = model.by_name.lower_bound({Upper(probe), INT32_MIN, 0});
    if (it == model.by_name.end()) {
      ASSERT_TRUE(file.EndOfFile());
    } else {
      ASSERT_TRUE(file.Next().ok());
      ASSERT_EQ(file.CurrentPosition(), std::get<2>(*it));
    }
  }
}

class DifferentialTest : public ::testing::TestWithParam<bool> {};

TEST_P(DifferentialTest, RandomChangesAgreeWithTheModel) {
  const bool in_change_batches = GetParam();
  ScratchFolder folder;
  RecordFile file(folder.File("W.DAT"), WideDecl());
  CreateAndOpen(file);
  Model model;
  std::mt19937 random(20261222);
  const char* names[] = {"alpha", "Beta", "gamma", "DELTA", "epsilon", "mu", "Zeta", "b", "m"};
  // A batch lasts four rounds, so its writes cross the end of a run several times.
  std::optional<RecordFile::ChangeBatch> change_batch;
  for (int batch = 0; batch < 12; ++batch) {
    if (in_change_batches && !change_batch) change_batch.emplace(file);
    for (int step = 0; step < 250; ++step) {
      int choice = static_cast<int>(random() % 10);
      if (choice < 5 || model.records.empty()) {
        std::string name = names[random() % 9] + std::to_string(random() % 50);
        auto number = static_cast<int32_t>(random() % 2001) - 1000;
        file.ClearRecord();
        file.FieldAt(0).SetString(name);
        file.FieldAt(1).SetLong(number);
        ASSERT_EQ(file.Add().code(), 0);
        int32_t position = file.CurrentPosition();
        ASSERT_EQ(model.records.count(position), 0u);
        model.records[position] = {name, number};
        model.by_name.insert({Upper(name), number, position});
      } else {
        auto it = model.records.begin();
        std::advance(it, random() % model.records.size());
        int32_t position = it->first;
        ASSERT_TRUE(file.Get(position).ok());
        ASSERT_EQ(file.FieldAt(1).GetLong(), it->second.second);
        model.by_name.erase({Upper(it->second.first), it->second.second, position});
        if (choice < 8) {
          std::string name = names[random() % 9] + std::to_string(random() % 50);
          auto number = static_cast<int32_t>(random() % 2001) - 1000;
          file.FieldAt(0).SetString(name);
          file.FieldAt(1).SetLong(number);
          ASSERT_EQ(file.Put().code(), 0);
          it->second = {name, number};
          model.by_name.insert({Upper(name), number, position});
        } else {
          ASSERT_EQ(file.Delete().code(), 0);
          model.records.erase(it);
        }
      }
    }
    CheckAgainstModel(file, model);
    if (batch % 4 == 3) {
      if (change_batch) {
        ASSERT_EQ(change_batch->End().code(), 0);
        change_batch.reset();
        CheckAgainstModel(file, model);
      }
      // Reopen, and every other time rebuild: the trees must come back the same.
      ASSERT_TRUE(file.Close().ok());
      ASSERT_EQ(file.Open(Access::kExclusive).code(), 0);
      if (batch % 8 == 7) {
        ASSERT_EQ(file.Build().code(), 0);
      }
      CheckAgainstModel(file, model);
      ASSERT_TRUE(file.Close().ok());
      ASSERT_TRUE(file.Open(Access::kShared).ok());
    }
  }
  // Deleting everything leaves empty trees that work again.
  while (!model.records.empty()) {
    ASSERT_TRUE(file.Get(model.records.begin()->first).ok());
    ASSERT_TRUE(file.Delete().ok());
    model.records.erase(model.records.begin());
  }
  model.by_name.clear();
  CheckAgainstModel(file, model);
  file.ClearRecord();
  ASSERT_TRUE(file.Add().ok());
  EXPECT_EQ(file.RecordCount().value, 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, DifferentialTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "InChangeBatches" : "OneByOne";
});

}  // namespace

namespace {

// A walk that is under way keeps its place while the file changes between its steps, whether
// this station changes it (pages change in memory) or another one does (pages are read again):
// each step returns the first entry after the one returned before, in either direction.
class WalkDuringChangesTest : public ::testing::TestWithParam<bool> {};

TEST_P(WalkDuringChangesTest, EachStepReturnsTheNeighbourOfTheLastEntryInTheModel) {
  const bool by_other_station = GetParam();
  ScratchFolder folder;
  RecordFile walker(folder.File("W.DAT"), WideDecl());
  CreateAndOpen(walker);
  RecordFile other(folder.File("W.DAT"), WideDecl());
  ASSERT_TRUE(other.Open(Access::kShared).ok());
  RecordFile& writer = by_other_station ? other : walker;
  Model model;
  std::mt19937 random(by_other_station ? 7 : 11);
  auto random_name = [&] { return "n" + std::to_string(random() % 400); };
  auto add = [&] {
    writer.ClearRecord();
    const std::string name = random_name();
    writer.FieldAt(0).SetString(name);
    ASSERT_EQ(writer.Add().code(), 0);
    model.records[writer.CurrentPosition()] = {name, 0};
    model.by_name.insert({Upper(name), 0, writer.CurrentPosition()});
  };
  for (int i = 0; i < 300; ++i) add();

  using Key = std::tuple<std::string, int32_t, int32_t>;
  for (bool forward : {true, false}) {
    ASSERT_TRUE(forward ? walker.SetKeyStart(0).ok() : walker.SetKeyEnd(0).ok());
    std::optional<Key> last;
    for (int step = 0; step < 400; ++step) {
      // The entry the model says comes next.
      auto it =
          !last ? (forward ? model.by_name.begin() : model.by_name.end())
                : (forward ? model.by_name.upper_bound(*last) : model.by_name.lower_bound(*last));
      const bool expect_more = forward ? it != model.by_name.end() : it != model.by_name.begin();
      if (!forward && expect_more) --it;
      ASSERT_EQ(forward ? walker.EndOfFile() : walker.BeginningOfFile(), !expect_more);
      const store::Status read = forward ? walker.Next() : walker.Previous();
      if (!expect_more) {
        ASSERT_EQ(read.code(), platform::error::kRecordNotAvailable);
        break;
      }
      ASSERT_EQ(read.code(), 0);
      ASSERT_EQ(walker.CurrentPosition(), std::get<2>(*it)) << "step " << step;
      last = *it;
      // A few changes between the steps: adds that split leaves, renames that move entries,
      // deletes that empty and free them (the entry just returned among them).
      for (int change = 0; change < 3; ++change) {
        const int choice = static_cast<int>(random() % 6);
        if (choice < 2 || model.records.size() < 20) {
          add();
          continue;
        }
        auto victim = model.records.begin();
        std::advance(victim, random() % model.records.size());
        if (random() % 4 == 0 && model.records.count(std::get<2>(*last))) {
          victim = model.records.find(std::get<2>(*last));
        }
        const int32_t position = victim->first;
        ASSERT_EQ(writer.Get(position).code(), 0);
        model.by_name.erase({Upper(victim->second.first), 0, position});
        if (choice < 4) {
          const std::string name = random_name();
          writer.FieldAt(0).SetString(name);
          ASSERT_EQ(writer.Put().code(), 0);
          victim->second.first = name;
          model.by_name.insert({Upper(name), 0, position});
        } else {
          ASSERT_EQ(writer.Delete().code(), 0);
          model.records.erase(victim);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WalkDuringChangesTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "OtherStation" : "SameStation";
});

}  // namespace

namespace {

// A change batch whose reads between writes sweep a key larger than the page cache: the pages
// the batch has changed but not yet written drop out of the cache, and must not be read back
// from the file as they were.
TEST(ChangeBatchTest, PagesChangedInARunSurviveTheCacheLettingThemGo) {
  ScratchFolder folder;
  RecordFile file(folder.File("W.DAT"), WideDecl());
  CreateAndOpen(file);
  Model model;
  std::mt19937 random(99);
  auto random_name = [&] { return "n" + std::to_string(random() % 1000000); };
  {
    RecordFile::ChangeBatch batch(file);
    for (int i = 0; i < 24000; ++i) {
      file.ClearRecord();
      const std::string name = random_name();
      file.FieldAt(0).SetString(name);
      ASSERT_EQ(file.Add().code(), 0);
      model.records[file.CurrentPosition()] = {name, 0};
      model.by_name.insert({Upper(name), 0, file.CurrentPosition()});
    }
    ASSERT_EQ(batch.End().code(), 0);
  }
  RecordFile::ChangeBatch batch(file);
  for (int round = 0; round < 6; ++round) {
    for (int change = 0; change < 20; ++change) {
      auto victim = model.records.begin();
      std::advance(victim, random() % model.records.size());
      ASSERT_EQ(file.Get(victim->first).code(), 0);
      model.by_name.erase({Upper(victim->second.first), 0, victim->first});
      const std::string name = random_name();
      file.FieldAt(0).SetString(name);
      ASSERT_EQ(file.Put().code(), 0);
      victim->second.first = name;
      model.by_name.insert({Upper(name), 0, victim->first});
    }
    // Every leaf once: more pages than the cache keeps.
    ASSERT_TRUE(file.SetKeyStart(0).ok());
    size_t walked = 0;
    while (file.Next().ok()) ++walked;
    ASSERT_EQ(walked, model.records.size());
  }
  ASSERT_EQ(batch.End().code(), 0);
  CheckAgainstModel(file, model);
  ASSERT_TRUE(file.Close().ok());
  ASSERT_EQ(file.Open(Access::kShared).code(), 0);
  CheckAgainstModel(file, model);
}

}  // namespace
