/*
 * Returns the frame as four runs of repeated characters for the caller to draw; nothing reaches
 * the screen here.
 */
#include "framework/block_frame.h"

namespace framework {

std::vector<screen::Decoration> BlockFrame(int row, int column, int height, int width,
                                           uint8_t attr) {
  std::vector<screen::Decoration> parts;
  int last_row = row + height - 1;
  int last_column = column + width - 1;
  // The full-block sides own the corners: at column 5 with width 10 this run covers 6 to 13,
  // between sides at 5 and 14.
  parts.push_back(screen::RepeatedChar{row, column + 1, kUpperHalfBlock, width - 2, false, attr});
  parts.push_back(
      screen::RepeatedChar{last_row, column + 1, kLowerHalfBlock, width - 2, false, attr});
  parts.push_back(screen::RepeatedChar{row, column, kFullBlock, height, true, attr});
  parts.push_back(screen::RepeatedChar{row, last_column, kFullBlock, height, true, attr});
  return parts;
}

}  // namespace framework
