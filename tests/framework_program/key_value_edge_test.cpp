// A search for one value of a key's first component lands before its first entry or past its
// last whatever type the key's later component has, at that type's extremes included.
#include "framework/key_value_edge.h"

#include <limits>
#include <string>
#include <vector>

#include "framework/rebuild_keys.h"
#include "framework_fixture.h"

namespace framework_test {
namespace {

using framework::ValueEdge;

constexpr std::size_t kNameField = 0, kLaterField = 1, kKey = 0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Case {
  const char* what;
  store::FieldDecl later;  // the key's second component, at offset 10
  bool ignore_case;
  // Values of the later component; the last is its highest, which stands past the edge's
  // place by its position alone when it is there.
  std::vector<double> numbers;
  std::vector<std::string> texts;
  bool last_is_highest;
};

class KeyValueEdgeTest : public FrameworkTest {};

TEST_F(KeyValueEdgeTest, TheEdgesOfAValueHoldEveryEntryOfItWhateverTheLaterComponent) {
  const Case cases[] = {
      {"byte", store::ByteField("LATER", 10), true, {0, 1, 254, 255}, {}, true},
      {"short", store::ShortField("LATER", 10), true, {-32768, -1, 0, 32767}, {}, true},
      {"long",
       store::LongField("LATER", 10),
       true,
       {double(std::numeric_limits<int32_t>::min()), -1, 0,
        double(std::numeric_limits<int32_t>::max())},
       {},
       true},
      {"real", store::RealField("LATER", 10), true, {-kInfinity, -1.5, 0, kInfinity}, {}, false},
      {"decimal",
       store::DecimalField("LATER", 10, 5, 2),
       true,
       {-999.99, -0.01, 0, 999.99},
       {},
       true},
      {"text by its bytes",
       store::StringField("LATER", 10, 3),
       false,
       {},
       {std::string(3, '\0'), "", "abc", std::string(3, '\xFF')},
       true},
      {"text in name order",
       store::StringField("LATER", 10, 3),
       true,
       {},
       {std::string(3, '\0'), "", "zzz", "\xA5\xA5\xA5", std::string(3, '\xFF')},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store::FileDecl decl;
    decl.prefix = "EDG";
    decl.record_length = 10 + c.later.width;
    decl.fields = {store::StringField("NAME", 0, 10), c.later};
    store::KeyDecl key;
    key.name = "NAMEK1";
    key.components = {"NAME", "LATER"};
    key.ignore_case = c.ignore_case;
    decl.keys = {key};
    const std::string path = std::string("EDGE") + std::to_string(&c - cases) + ".DAT";
    store::RecordFile file(path, decl);
    ASSERT_TRUE(file.Create().ok());
    ASSERT_TRUE(file.Open(store::Access::kShared).ok());
    const std::size_t values = c.numbers.empty() ? c.texts.size() : c.numbers.size();
    for (const char* name : {"A", "B", "C"}) {
      for (std::size_t v = 0; v < values; ++v) {
        file.ClearRecord();
        file.FieldAt(kNameField).SetString(name);
        if (c.numbers.empty()) {
          file.FieldAt(kLaterField).SetString(c.texts[v]);
        } else if (c.later.type == store::FieldType::kReal ||
                   c.later.type == store::FieldType::kDecimal) {
          file.FieldAt(kLaterField).SetReal(c.numbers[v]);
        } else {
          file.FieldAt(kLaterField).SetLong(static_cast<int64_t>(c.numbers[v]));
        }
        ASSERT_TRUE(file.Add().ok());
      }
    }
    // From the lower edge on, the key walks every B and then the first C.
    framework::SetBufferToValueEdge(file, kKey, kNameField, "B", ValueEdge::kBefore);
    ASSERT_TRUE(file.SetKeyToValue(kKey).ok());
    for (std::size_t v = 0; v < values; ++v) {
      ASSERT_TRUE(file.Next().ok());
      EXPECT_EQ(framework::Trimmed(file.FieldAt(kNameField).GetString()), "B") << v;
    }
    ASSERT_TRUE(file.Next().ok());
    EXPECT_EQ(framework::Trimmed(file.FieldAt(kNameField).GetString()), "C");
    // Between the edges stand every B but one at the highest value.
    framework::SetBufferToValueEdge(file, kKey, kNameField, "B", ValueEdge::kBefore);
    file.ForgetCurrent();
    const store::Result<int64_t> first = file.OrdinalPosition(kKey);
    framework::SetBufferToValueEdge(file, kKey, kNameField, "B", ValueEdge::kAfter);
    const store::Result<int64_t> after = file.OrdinalPosition(kKey);
    ASSERT_TRUE(first.ok() && after.ok());
    EXPECT_EQ(first.value, static_cast<int64_t>(values) + 1);
    EXPECT_EQ(after.value - first.value,
              static_cast<int64_t>(values) - (c.last_is_highest ? 1 : 0));
  }
}

}  // namespace
}  // namespace framework_test
