// A slow link between a terminal and a program, as a relay on a poor connection behaves: each
// burst the terminal sends is cut into pieces of 1 to 3 bytes, and each piece comes 0 to 250 ms
// after the one before. Seeded, so a failure comes back with its seed; the times are simulated,
// so nothing sleeps and the outcome never depends on the machine's load.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class SlowLink {
 public:
  struct Piece {
    int gap_ms;  // after the piece before
    std::string bytes;
  };

  explicit SlowLink(uint32_t seed) : random_(seed) {}

  // The pieces of one burst of the terminal's bytes; the first comes pause_ms after the last
  // piece of the burst before (the time between two keys pressed).
  std::vector<Piece> Split(std::string_view burst, int pause_ms) {
    std::vector<Piece> pieces;
    std::uniform_int_distribution<int> length(1, 3);
    std::uniform_int_distribution<int> gap(0, 250);
    size_t at = 0;
    while (at < burst.size()) {
      const size_t take = std::min<size_t>(static_cast<size_t>(length(random_)), burst.size() - at);
      pieces.push_back(
          {pieces.empty() ? pause_ms : gap(random_), std::string(burst.substr(at, take))});
      at += take;
    }
    return pieces;
  }

 private:
  std::mt19937 random_;
};

}  // namespace test_support
