// Every letter that code page 437 holds in both cases is one letter in a key that ignores case:
// the small form sorts where the capital does, a lookup or a typed beginning in small letters
// finds the record stored in capitals, and a unique key refuses the name in the other case. The
// pairs come from the Unicode letters of the codes, not from the program's own case table.
#include <string>
#include <vector>

#include "platform/store/error_code.h"
#include "platform/text/code_page_437.h"
#include "tests/store/store_fixture.h"
#include "tests/support/case_pairs_437.h"

namespace {

using store::RecordFile;
using namespace store_test;
namespace err = platform::error;

store::FileDecl NamesDecl(bool unique) {
  store::FileDecl decl;
  decl.prefix = "NAM";
  decl.record_length = 20;
  decl.fields = {store::StringField("NAME", 0, 20)};
  decl.keys = {{"NAMEK1", {"NAME"}, !unique, true}};
  return decl;
}

std::string Trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

void Add(RecordFile& file, const std::string& name) {
  file.ClearRecord();
  file.FieldAt(0).SetString(name);
  const store::Status added = file.Add();
  ASSERT_TRUE(added.ok()) << text::Cp437ToUtf8(name) << ": " << added.ToString();
}

std::string Shown(const std::string& cp437) { return text::Cp437ToUtf8(cp437); }

TEST(CasePairKeyTest, EachSmallLetterSortsAndMatchesAsItsCapitalInAKey) {
  ScratchFolder folder;
  const auto pairs = test_support::CasePairs437();
  ASSERT_FALSE(pairs.empty());
  for (auto [lower, upper] : pairs) {
    const std::string small(1, static_cast<char>(lower));
    const std::string capital(1, static_cast<char>(upper));
    SCOPED_TRACE(Shown(small + capital));
    const std::string path = folder.File("N" + std::to_string(lower) + ".DAT");

    RecordFile file(path, NamesDecl(false));
    CreateAndOpen(file);
    // Stored out of order; the small one must fall between its capital neighbours.
    Add(file, capital + "Z");
    Add(file, small + "Y");
    Add(file, capital + "X");
    std::vector<std::string> walked;
    ASSERT_TRUE(file.SetKeyStart(0).ok());
    while (file.Next().ok()) walked.push_back(Shown(Trimmed(file.FieldAt(0).GetString())));
    EXPECT_EQ(walked, (std::vector<std::string>{Shown(capital + "X"), Shown(small + "Y"),
                                                Shown(capital + "Z")}));

    // The whole name in small letters finds the record stored in capitals.
    file.ClearRecord();
    file.FieldAt(0).SetString(small + "x");
    const store::Status got = file.GetByKey(0);
    const bool found = got.ok();
    EXPECT_TRUE(found) << got.ToString();
    if (found) EXPECT_EQ(Shown(Trimmed(file.FieldAt(0).GetString())), Shown(capital + "X"));

    // So does a typed beginning, in either case, and the walk goes on in order from there.
    for (const std::string& typed : {small, capital}) {
      file.ClearRecord();
      file.FieldAt(0).SetString(typed);
      ASSERT_TRUE(file.SetKeyToValue(0).ok());
      ASSERT_TRUE(file.Next().ok()) << Shown(typed);
      EXPECT_EQ(Shown(Trimmed(file.FieldAt(0).GetString())), Shown(capital + "X")) << Shown(typed);
    }
    file.ClearRecord();
    file.FieldAt(0).SetString(capital + "y");
    ASSERT_TRUE(file.SetKeyToValue(0).ok());
    ASSERT_TRUE(file.Next().ok());
    EXPECT_EQ(Shown(Trimmed(file.FieldAt(0).GetString())), Shown(small + "Y"));
    ASSERT_TRUE(file.Close().ok());

    // A unique key holds the name once, whichever case it was first written in.
    RecordFile unique(folder.File("U" + std::to_string(lower) + ".DAT"), NamesDecl(true));
    CreateAndOpen(unique);
    Add(unique, capital + "X");
    unique.ClearRecord();
    unique.FieldAt(0).SetString(small + "x");
    EXPECT_EQ(unique.Add().code(), err::kCreatesDuplicateKey);
    Add(unique, small + "Y");
    unique.ClearRecord();
    unique.FieldAt(0).SetString(capital + "Y");
    EXPECT_EQ(unique.Add().code(), err::kCreatesDuplicateKey);
    ASSERT_TRUE(unique.Close().ok());
  }
}

}  // namespace
