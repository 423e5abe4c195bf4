// The empty catalog of a first start: its prompt's Add button, and the menu bar above it.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eEmptyCatalog : public EndToEnd {};

TEST_F(E2eEmptyCatalog, TheAddButtonOfThePromptOpensTheTapeForm) {
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  // The button "  Add  " sits on screen row 15 from column 36.
  session->Click(15, 38);
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  // Cancelling the first add brings the prompt back.
  session->Key("Escape");
  EXPECT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
}

// The prompt hands a menu word (by click or Alt letter) to the main screen, so that categories
// and the church name can be set up before the first tape.
TEST_F(E2eEmptyCatalog, MenuWordsWorkWhileTheCatalogIsEmpty) {
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("M-t");
  ASSERT_TRUE(session->WaitFor("Change    Delete")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Change    Delete")) << session->Describe();
  session->Click(1, 52);  // "Name"
  ASSERT_TRUE(session->WaitFor("Church Name will be Changed")) << session->Describe();
  session->Key("Escape");
  EXPECT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
}

}  // namespace
}  // namespace e2e
