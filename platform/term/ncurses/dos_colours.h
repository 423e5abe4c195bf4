// How a DOS attribute byte is shown on a terminal of a given colour depth. Pure mapping, kept
// apart from curses so the tables can be checked on their own.
#pragma once

#include <cstdint>

namespace term {

enum class ColourDepth {
  None,     // no colours: reverse video for a coloured background, bold for bright
  Eight,    // the 8 basic colours: bright foregrounds as bold
  Sixteen,  // the 16 colours of the DOS screen, one to one
};

// The colour depth a terminal offers, from its colour count and colour-pair count.
ColourDepth DepthFor(int colours, int colour_pairs);

// The terminal colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white; 8..15 the bright ones) of a DOS colour (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey; 8..15 bright).
int TerminalColour(int dos_colour);

struct CellStyle {
  // Colour pair to draw with: background * 16 + foreground (or * 8 at eight colours), so pair 0
  // is black on black, which the backend makes the terminal's default pair. 0 without colours.
  int pair = 0;
  int foreground = 7;  // terminal colour numbers of the pair
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The style of a DOS attribute (foreground bits 0-3, background bits 4-6, blink bit 7).
CellStyle StyleFor(uint8_t attribute, ColourDepth depth);

// Number of colour pairs StyleFor uses at a depth (pairs 0..n-1).
int PairsUsed(ColourDepth depth);

}  // namespace term
