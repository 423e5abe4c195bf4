// The mouse pointer users see: the floating arrow, or a block where a marker file, the answer to
// the mouse check or the terminal asks for one; decided again when Sermora comes back from
// Deckrun.
#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kArrow = "\u2196";
constexpr int kSpotRow = 20, kSpotColumn = 10;  // a blank spot below the tape list

class E2eMousePointer : public EndToEnd {
 protected:
  // Moves the pointer to the spot and tells whether the floating arrow is drawn there: true once
  // the arrow shows, false once the block pointer shows instead (the spot's colours flipped, so
  // that it no longer looks like the blank before it). Either way the pointer has to show. The
  // block verdict has to hold over a few looks in a row: a screen caught while the program is
  // still drawing it can show the spot unlike its neighbour for a moment.
  static bool ShowsArrow(const TmuxTerminal& session) {
    session.MoveMouse(kSpotRow, kSpotColumn);
    bool arrow = false;
    int block_looks = 0;
    bool shown = TmuxTerminal::WaitUntil([&] {
      arrow = session.TextAt(kSpotRow, kSpotColumn, 1) == kArrow;
      const bool block =
          session.StyleAt(kSpotRow, kSpotColumn) != session.StyleAt(kSpotRow, kSpotColumn - 1);
      block_looks = block ? block_looks + 1 : 0;
      return arrow || block_looks >= 4;
    });
    EXPECT_TRUE(shown) << "no pointer shows at the spot. " << session.ScreenWithEscapes();
    return arrow;
  }
};

struct PointerCase {
  const char* name;
  const char* marker;  // a marker file made before the start, or ""
  const char* locale;
  bool arrow;
};

void PrintTo(const PointerCase& pointer, std::ostream* out) { *out << pointer.name; }

class E2eMousePointerAtStart : public E2eMousePointer,
                               public ::testing::WithParamInterface<PointerCase> {};

TEST_P(E2eMousePointerAtStart, FollowsTheMarkersAndTheTerminal) {
  const PointerCase& pointer = GetParam();
  if (*pointer.marker) WriteFile(WorkFile(pointer.marker), "");
  StartOptions options;
  options.environment["LANG"] = pointer.locale;
  auto session = StartSermora(options);
  EXPECT_EQ(ShowsArrow(*session), pointer.arrow) << session->Describe();
  if (!pointer.arrow) {
    // The block pointer is still there to be seen: a cell in reverse colours moves with it.
    std::string before = session->ScreenWithEscapes();
    session->MoveMouse(kSpotRow + 2, kSpotColumn + 5);
    EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session->ScreenWithEscapes() != before; }))
        << "no pointer moved";
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eMousePointerAtStart,
                         ::testing::Values(PointerCase{"NoMarker", "", "C.UTF-8", true},
                                           PointerCase{"Noakam", "NOAKAM", "C.UTF-8", false},
                                           PointerCase{"Noaka", "NOAKA", "C.UTF-8", false},
                                           PointerCase{"NoUtf8", "", "C", false}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                           return info.param.name;
                         });

TEST_F(E2eMousePointer, LettersWithTheFloatingPointersCodesShowAsThemselves) {
  auto session = StartSermora();
  ASSERT_TRUE(ShowsArrow(*session)) << session->Describe();
  // ß, Γ, Σ, σ, µ and τ are codes the pointer and the marks are drawn with.
  const std::string title = "Straße ΓΣσµτ";
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Enter the label's title")) << session->Describe();
  session->Type(title);
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Enter the speaker's name")) << session->Describe();
  // On the label the form fills in.
  EXPECT_TRUE(session->WaitFor(title)) << session->Describe();
  for (const char* pointer_glyph : {"↕", "⇖", "☒", "☐", "◉", "○"}) {
    EXPECT_EQ(session->Screen().find(pointer_glyph), std::string::npos)
        << pointer_glyph << " drawn for a letter. " << session->Describe();
  }
  EXPECT_TRUE(ShowsArrow(*session)) << session->Describe();
}

TEST_F(E2eMousePointer, EscapeInTheMouseCheckGivesABlockPointerFromTheNextStart) {
  StartOptions options;
  options.mouse_check_seen = false;
  auto first = StartSermora(options);
  ASSERT_TRUE(first->WaitFor("Some Monitors and Mice")) << first->Describe();
  first->Key("Escape");
  ASSERT_TRUE(first->WaitForProgramEnd()) << first->Describe();
  auto next = Start("sermora", options);
  ASSERT_TRUE(next->WaitFor("Pop up calendar")) << next->Describe();
  EXPECT_FALSE(ShowsArrow(*next)) << next->Describe();
}

TEST_F(E2eMousePointer, NoakaMadeWhileDeckrunRunsTakesEffectOnReturn) {
  if (!ProgramBuilt("deckrung")) GTEST_SKIP() << "deckrung is not built";
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  ASSERT_TRUE(ShowsArrow(*session)) << session->Describe();
  session->Key("M-u");
  ASSERT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  WriteFile(WorkFile("NOAKA"), "");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  EXPECT_FALSE(ShowsArrow(*session)) << session->Describe();
}

}  // namespace
}  // namespace e2e
