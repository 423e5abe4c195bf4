/*
 * Builds the shared parts of pop-up forms as layout data; nothing is drawn here. A form can start
 * from ShadowedWindow, and AddDialogFrame then appends the frame, the title row and the title to
 * its decorations.
 */
#include "deckrun/window_style.h"

#include <string>

#include "framework/block_frame.h"
#include "framework/form_message.h"
#include "framework/globals.h"

namespace deckrun::style {

// Row and column keep the layout's defaults until the caller sets them.
screen::FormLayout ShadowedWindow(int height, int width, uint8_t attr) {
  screen::FormLayout layout;
  layout.height = height + 1;
  layout.width = width + 1;
  layout.attr = attr;
  return layout;
}

void AddDialogFrame(screen::FormLayout& layout, int height, int width, uint8_t attr,
                    std::string_view title) {
  for (screen::Decoration& part : framework::BlockFrame(1, 1, height, width, attr)) {
    layout.decorations.push_back(std::move(part));
  }
  // The title row takes the place of the frame's top edge.
  layout.decorations.push_back(
      screen::FilledArea{screen::Rect{1, 1, 1, width}, ' ', kTitleRowColour});
  // Added after the fill of row 1, since both occupy that row and the title must stay readable.
  layout.decorations.push_back(Title(title));
}

screen::Decoration Title(std::string_view title) {
  return screen::FixedText{1, 3, std::string(title), kTitleColour};
}

screen::Decoration Button(int row, int column, std::string_view label) {
  return screen::FixedText{row, column, std::string(label), kButtonColour};
}

screen::Field MessageLineField(int row, int column, uint8_t attr) {
  return screen::DisplayField(row, column, "@S30", framework::MessageLineBinding(), attr);
}

}  // namespace deckrun::style
