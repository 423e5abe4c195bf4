#include "platform/term/ncurses/dos_colours.h"

namespace term {

ColourDepth DepthFor(int colours, int colour_pairs) {
  if (colours >= 16 && colour_pairs >= PairsUsed(ColourDepth::Sixteen)) return ColourDepth::Sixteen;
  if (colours >= 8 && colour_pairs >= PairsUsed(ColourDepth::Eight)) return ColourDepth::Eight;
  return ColourDepth::None;
}

int TerminalColour(int dos_colour) {
  // DOS counts blue, green, red from bit 0; terminals count red, green, blue. Swap bits 0 and 2.
  int base = dos_colour & 7;
  int swapped = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
  return swapped | (dos_colour & 8);
}

int PairsUsed(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 16 * 8;
    case ColourDepth::Eight:
      return 8 * 8;
    case ColourDepth::None:
      break;
  }
  return 0;
}

CellStyle StyleFor(uint8_t attribute, ColourDepth depth) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::Sixteen:
      style.foreground = TerminalColour(foreground);
      style.background = TerminalColour(background);
      style.pair = background * 16 + foreground;
      break;
    case ColourDepth::Eight:
      style.foreground = TerminalColour(foreground & 7);
      style.background = TerminalColour(background);
      style.bold = (foreground & 8) != 0;
      style.pair = background * 8 + (foreground & 7);
      break;
    case ColourDepth::None:
      // Light text on dark stays normal; anything on a coloured background stands out reversed.
      style.bold = (foreground & 8) != 0;
      style.reverse = background != 0;
      break;
  }
  return style;
}

}  // namespace term
