/*
 * Searches the tapes for a typed text and moves the table's highlight to the match while the small
 * window stays open. Each Enter reads the text, looks for the next match after the remembered
 * place and, on success, remembers the new one, so repeated Enter walks through the matches. The
 * place, the text and the note live in the window's loop and are passed by reference to the
 * search. Leaving does not put the earlier highlight back.
 */
#include "sermora/find_window.h"

#include <string>

#include "framework/accept_step.h"
#include "framework/browse_table.h"
#include "framework/file_failure_text.h"
#include "framework/globals.h"
#include "framework/open_screen.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/form.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/tape_search.h"

namespace sermora {
namespace {

namespace colour = screen::colour;

constexpr int kTextField = 1;
constexpr int kTextWidth = 30;
constexpr int kNoteWidth = 38;

// Below the cassette, right of the table, so that the table and the label preview stay in view
// while the highlight moves.
screen::FormLayout FindLayout(std::string& wanted, std::string& note) {
  const uint8_t window = colour::Attr(colour::White, colour::Blue);
  screen::FormLayout layout;
  layout.row = 20;
  layout.column = 38;
  layout.height = 4;
  layout.width = 42;
  layout.attr = window;
  layout.decorations = {
      screen::FrameBox{screen::Rect{1, 1, 4, 42}, screen::BoxStyle::Single,
                       colour::Attr(colour::Yellow, colour::Blue)},
      screen::FixedText{1, 3, " Find ", colour::Attr(colour::Yellow, colour::Blue)},
      screen::FixedText{2, 3, "Text:", colour::Attr(colour::LightCyan, colour::Blue)},
  };
  layout.fields = {
      screen::EntryField(2, 9, "@S" + std::to_string(kTextWidth),
                         screen::BindText(wanted, kTextWidth)),
      screen::DisplayField(3, 3, "@S" + std::to_string(kNoteWidth),
                           screen::BindText(note, kNoteWidth),
                           colour::Attr(colour::Yellow, colour::Blue)),
  };
  layout.hot_spots = {{2, 9, 1, kTextWidth, kTextField}};
  return layout;
}

// One Enter: the next tape after `from`, highlighted in the table; the note says what happened.
void FindNext(const std::string& wanted, FindStart& from, std::string& note) {
  // When the search fails the starting place stays as it was, so the next Enter tries again from
  // there.
  store::Result<TapeMatch> match = FindTape(TAPES, wanted, from);
  if (!match.ok()) {
    note = framework::ShortFileFailureText(match.status, kNoteWidth);
    kits::Chirp();
    return;
  }
  // Position 0 means no match and is tested first, so the table is not asked to show it.
  if (match.value.position == 0 || !framework::ShowRecordInTable(match.value.position)) {
    // A blank text gets an empty note with the chirp, as there was nothing to look for.
    note = wanted.find_first_not_of(' ') == std::string::npos ? "" : "No tape holds this text";
    kits::Chirp();
    return;
  }
  // Taken only after the table has shown the match, since it is read from the TAPES record buffer.
  from = BufferEntry(TAPES);
  note = match.value.wrapped ? "Went on from the top of the list" : "";
}

}  // namespace

void FindWindow() {
  HelpTopicScope help("FIND");
  // Both are bound to fields of the window, so they are declared before it and outlive it.
  std::string wanted, note;
  // Where the search goes on from: the highlighted tape (none in an empty catalog).
  FindStart from;
  if (TAPES.CurrentPosition() != 0) from = BufferEntry(TAPES);
  screen::Rect rect;
  auto box = framework::OpenWindow(FindLayout(wanted, note), 0, &rect);
  int16_t target = 0;
  AlertHelpAndCalendarKeys();
  for (;;) {
    screen::ShowFieldsOnScreen();
    const framework::AcceptResult step = framework::AcceptStep(target, "FIND", rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return;
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    const int key = step.key;
    if (key == key::Esc) return;
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent(key)) continue;
    if (step.field != kTextField) continue;
    screen::ReadFieldFromScreen(kTextField);
    // Key 0, an event without a key, searches too; other keys only store the text. The note set
    // here shows on the next pass of the loop.
    if (key == key::Enter || key == key::CtrlEnter || key == 0) FindNext(wanted, from, note);
    screen::SelectField(kTextField);
  }
}

}  // namespace sermora
