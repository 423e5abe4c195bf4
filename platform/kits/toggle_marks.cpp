// Bringing the marks shown in a form's fields up to the marks of the kit exchange.
#include <array>
#include <string>

#include "platform/kits/floating_pointer.h"
#include "platform/kits/kit_state.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/open_form.h"

namespace kits {

namespace {

// wanted points into the exchange in force and is not owned, so build these afresh for each redraw
// and don't keep them.
struct MarkForms {
  std::array<std::string, 2> shown;  // the plain mark and the floating cursor's mark
  const std::string* wanted;
};

// Each floating mark is a blank followed by two neighbouring codes of the character set, so
// radio_off uses entries 12 and 13. All forms are three cells wide, like the plain marks.
std::array<MarkForms, 4> Marks(KitState& kit) {
  const std::array<uint8_t, 15>& set = kit.character_set;
  auto floating = [&](std::size_t left) {
    return std::string{' ', static_cast<char>(set[left]), static_cast<char>(set[left + 1])};
  };
  KitExchange& shared = *kit.shared;
  return {{
      {{"( )", floating(12)}, &shared.marks.radio_off},
      {{std::string("(") + '\x07' + ")", floating(10)}, &shared.marks.radio_on},
      {{"[ ]", floating(8)}, &shared.marks.check_off},
      {{"[X]", floating(6)}, &shared.marks.check_on},
  }};
}

// A zero middle code means the set has no such mark, and it matches nothing.
bool ShowsAt(const screen::Screen& shown, int row, int column, const std::string& mark) {
  return mark.size() == 3 && mark[1] != '\0' && shown.Text(row, column, 3) == mark;
}

// A floating mark the kit put up (drawn as its glyphs), not text that holds the same codes.
bool ShowsFloatingAt(const screen::Screen& shown, int row, int column, const std::string& mark) {
  return ShowsAt(shown, row, column, mark) && shown.CellAt(row, column + 1).glyph != 0;
}

}  // namespace

void RedrawToggleMarks() {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return;
  KitState& kit = MouseKitState();
  const std::array<MarkForms, 4> marks = Marks(kit);
  screen::Screen& shown = screen::Current();
  for (int field = 1; field <= form->FieldCount(); ++field) {
    if (form->Kind(field) == screen::FieldKind::Hidden) continue;
    const screen::Rect area = form->FieldRect(field);
    for (int row = area.row; row < area.row + area.height; ++row) {
      // The whole mark must fit in the field: a width of 3 gives one starting column, a width of 2
      // none.
      for (int column = area.column; column + 2 < area.column + area.width; ++column) {
        for (const MarkForms& mark : marks) {
          const std::string& wanted = *mark.wanted;
          // Exactly three cells are written below, so a wanted mark of another length is left
          // alone.
          if (wanted.size() != 3) continue;
          if (!ShowsAt(shown, row, column, mark.shown[0]) &&
              !ShowsFloatingAt(shown, row, column, mark.shown[1])) {
            continue;
          }
          for (int i = 0; i < 3; ++i) {
            const auto code = static_cast<uint8_t>(wanted[i]);
            // Keeps each cell's colour and changes only its character and glyph.
            shown.Put(row, column + i, {code, shown.AttrAt(row, column + i), MarkGlyph(code)});
          }
          // Together with the loop's step this passes the whole mark: one drawn at column 10
          // continues the search at 13, so its own cells are not matched again.
          column += 2;
          break;
        }
      }
    }
  }
}

}  // namespace kits
