/*
 * Paints the hot letters of a menu bar and turns a click or Space into the text of a form
 * variable. The letter cells live in one shared static list, so a call that hands in a list has to
 * come before the calls that paint or restore it. The field half reads the kit's mouse event and
 * the accepted field, and writes the result through the caller's variable.
 */
#include "framework/menus.h"

#include <vector>

#include "framework/globals.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace framework {

namespace {

struct HotLetters {
  std::string list;
  int row_offset = 0;
  int column_offset = 0;
  uint8_t last_attr = 0x07;
};

HotLetters& Letters() {
  static HotLetters letters;
  return letters;
}

// The screen cells of the list, in list order.
std::vector<std::pair<int, int>> ListedCells() {
  const HotLetters& letters = Letters();
  std::vector<std::pair<int, int>> cells;
  // Characters go in pairs, row then column, and an odd last one is ignored. With a window at row
  // 5 the offset is 4, so code 2 means screen row 6.
  for (std::size_t i = 0; i + 1 < letters.list.size(); i += 2) {
    cells.emplace_back(static_cast<uint8_t>(letters.list[i]) + letters.row_offset,
                       static_cast<uint8_t>(letters.list[i + 1]) + letters.column_offset);
  }
  return cells;
}

void SetVariable(std::string& variable, std::string_view value) {
  std::size_t width = variable.empty() ? value.size() : variable.size();
  SetText(variable, value, width);
}

}  // namespace

void HighlightMenuLetters(std::optional<std::string_view> list, const screen::Rect* window,
                          bool restore) {
  HotLetters& letters = Letters();
  if (list) {
    letters.list = std::string(Trimmed(*list));
    letters.row_offset = window ? window->row - 1 : 0;
    letters.column_offset = window ? window->column - 1 : 0;
    return;
  }
  screen::Screen& screen = screen::Current();
  for (auto [row, column] : ListedCells()) {
    if (restore) {
      screen.Put(row, column, screen.CharAt(row, column), letters.last_attr);
      continue;
    }
    letters.last_attr = screen.AttrAt(row, column);
    // The whole background is kept, so a letter on red stays on red.
    uint8_t attr = static_cast<uint8_t>((letters.last_attr & 0x70) | (HOT_LETTER_COLOR & 0x0F));
    // An attribute 0x4F with a HOT_LETTER_COLOR of 0x1E gives 0x4E; bit 7 is cleared.
    screen.Put(row, column, screen.CharAt(row, column), attr);
  }
}

void BindMenuField(int field, std::string& variable) {
  const kits::MouseEventRecord& click = kits::Exchange().event;
  bool clicked_here = click.clicked_field == field;
  if (!IsToggleField(field)) {
    screen::OpenForm* form = screen::OpenForm::Top();
    if (form == nullptr || !clicked_here) return;
    // Positions count from 1, hence the minus one when the option is fetched below.
    if (click.option_position < 1 || click.option_position > 40) return;
    const screen::Field* layout = form->Layout(field);
    if (layout == nullptr || click.option_position > static_cast<int>(layout->options.size()))
      return;
    SetVariable(variable, layout->options[click.option_position - 1].text);
    screen::ShowFieldOnScreen(field);
    return;
  }
  char& mark = CHECK_MARKS[field - 1];
  // Runs before the flip, so Space on field 1 flips the value just loaded. After later fields the
  // mark leads and the variable follows it.
  if (screen::AcceptedField() <= 1) mark = Trimmed(variable).empty() ? ' ' : 'X';
  if ((screen::AcceptedField() == field && input::CurrentKeyCode() == ' ') || clicked_here) {
    mark = mark == ' ' ? 'X' : ' ';
    screen::SelectField(field);
  }
  SetVariable(variable, std::string_view(&mark, 1));
}

}  // namespace framework
