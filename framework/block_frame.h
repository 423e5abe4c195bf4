// The frame of full and half blocks that the pop-up boxes of both programs are drawn with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen/form.h"

namespace framework {

// Code page 437 block characters.
inline constexpr uint8_t kFullBlock = 0xDB;
inline constexpr uint8_t kLowerHalfBlock = 0xDC;
inline constexpr uint8_t kLeftHalfBlock = 0xDD;
inline constexpr uint8_t kRightHalfBlock = 0xDE;
inline constexpr uint8_t kUpperHalfBlock = 0xDF;

// A frame height rows by width columns at (row, column), window coordinates: the top row a full
// block, upper-half blocks and a full block; the rows between a full block at both ends; the
// bottom row a full block, lower-half blocks and a full block.
std::vector<screen::Decoration> BlockFrame(int row, int column, int height, int width,
                                           uint8_t attr);

}  // namespace framework
