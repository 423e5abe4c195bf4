// Lookups: a form field checked against the file of names, and the pick table that pops up
// beside the field in select mode.
#include "framework/lookup.h"

#include <gtest/gtest.h>

#include "framework/accept_step.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/open_form.h"
#include "table_screen_fixture.h"

namespace browse_test {
namespace {

store::FileDecl TapesDecl() {
  store::FileDecl decl;
  decl.prefix = "TAP";
  decl.record_length = 40;
  decl.fields = {store::StringField("TITLE", 0, 20), store::StringField("CATEGORY", 20, 20)};
  decl.keys = {store::KeyDecl{"TITLEK1", {"TITLE"}, true, true}};
  return decl;
}

class LookupTest : public TableScreenTest {
 protected:
  LookupTest() {
    tapes = OpenNew(folder.File("TAPES.DAT"), TapesDecl());
    for (const char* name : {"Special Events", "Worship", "Youth", "Youth Choir"}) AddName(name);
    AddNames(40);
    // A form with the category field (row 4, column 13) and the field after it.
    form_layout.row = 10;
    form_layout.column = 20;
    form_layout.height = 6;
    form_layout.width = 40;
    form_layout.fields = {screen::EntryField(4, 13, "@S20", screen::BindText(category, 20)),
                          screen::EntryField(5, 13, "@S8", screen::BindText(time, 8))};
  }
  store::Field Category() { return tapes->FieldAt(1); }
  store::Field LookupKey() { return names->FieldAt(0); }
  // The form field as the user left it after typing and Enter on the category field.
  void TypeCategory(const std::string& typed) {
    category = typed;
    Category().SetString(typed);
    form_.emplace(form_layout);
    form_->Display();
    terminal.PushKey(key::Enter);
    screen::AcceptInput();
    accepted_key = input::CurrentKeyCode();
  }
  framework::FormResult PickTable() { return PickFromBrowseTable(TableSetup(), *cursor); }

  std::unique_ptr<store::RecordFile> tapes;
  screen::FormLayout form_layout;
  std::string category, time;
  int accepted_key = 0;  // the key that ended the category field
  std::optional<screen::OpenForm> form_;
};

TEST_F(LookupTest, WhenAPickIsNeeded) {
  struct Case {
    std::string typed;
    int16_t last_key;  // 0: as the accept left it (Enter)
    int expected;
  };
  const Case cases[] = {
      {"Youth", 0, 0},                  // typed as stored
      {"youth", 0, 0},                  // letter case does not matter
      {"You", 0, 1},                    // only the beginning of a name
      {"", 0, 1},                       // blank
      {"Youth", key::PseudoLookup, 1},  // the LOOKUP word asks for the list anyway
      {"Nothing like it", 0, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(names->Get(2).ok());  // a record read before is current
    TypeCategory(c.typed);
    if (c.last_key != 0) accepted_key = c.last_key;
    framework::AcceptStepState().next_window = {};
    EXPECT_EQ(framework::LookUpRelatedRecord(LookupKey(), Category(), *names, 0, accepted_key),
              c.expected)
        << c.typed;
    if (c.expected == 0) {
      EXPECT_EQ(BufferName(), "Youth");  // the matching record is in the buffer
      EXPECT_EQ(framework::AcceptStepState().next_window, framework::WindowPlace{});
    } else {
      // The list opens at the field after the category field.
      EXPECT_EQ(framework::AcceptStepState().next_window,
                (framework::WindowPlace{10 + 5 - 1, 20 + 13 - 1}));
      EXPECT_EQ(LookupKey().GetString().substr(0, c.typed.size()), c.typed);
      EXPECT_EQ(names->CurrentPosition(), 0) << c.typed << ": the record read before is forgotten";
    }
    form_.reset();
  }
}

TEST_F(LookupTest, ThePickTableStartsAtTheTypedValueAndEnterFillsTheField) {
  TypeCategory("NAME003");
  Expect([&] {
    EXPECT_EQ(BarRow(), 1);
    EXPECT_EQ(Highlighted(), NameNumber(30));
  });
  terminal.PushKey(key::Down);
  terminal.PushKey(key::Enter);
  EXPECT_TRUE(framework::LookupField(LookupKey(), Category(), *names, 0, accepted_key,
                                     [&] { return PickTable(); }));
  EXPECT_EQ(Category().GetString().substr(0, 8), NameNumber(31));
}

TEST_F(LookupTest, AValidValueNeedsNoTable) {
  TypeCategory("Worship");
  bool table_ran = false;
  EXPECT_TRUE(framework::LookupField(LookupKey(), Category(), *names, 0, accepted_key, [&] {
    table_ran = true;
    return framework::FormResult{framework::kActionSelect, 0};
  }));
  EXPECT_FALSE(table_ran);
}

TEST_F(LookupTest, EscInThePickTableLeavesTheFieldAsItWas) {
  TypeCategory("Yo");
  terminal.PushKey(key::Esc);
  EXPECT_FALSE(framework::LookupField(LookupKey(), Category(), *names, 0, accepted_key,
                                      [&] { return PickTable(); }));
  EXPECT_EQ(Category().GetString().substr(0, 3), "Yo ");
}

TEST_F(LookupTest, ANameAddedInsideThePickTableCanBePicked) {
  TypeCategory("");
  form = [&](framework::FormResult& result) {
    names->FieldAt(0).SetString("Graduation");
    ASSERT_TRUE(names->Add().ok());
    result = Written();
  };
  terminal.PushKey(key::Ins);
  Expect([&] { EXPECT_EQ(Highlighted(), "Graduation"); });
  terminal.PushKey(key::Enter);
  EXPECT_TRUE(framework::LookupField(LookupKey(), Category(), *names, 0, accepted_key,
                                     [&] { return PickTable(); }));
  EXPECT_EQ(Category().GetString().substr(0, 11), "Graduation ");
  EXPECT_EQ(form_actions, std::vector<int16_t>{framework::kActionAdd});
}

}  // namespace
}  // namespace browse_test
