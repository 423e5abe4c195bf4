// The decoder behind a slow link (tests/support/slow_link.h): keys, mouse reports and typed
// accents cut into pieces with gaps longer than the Esc wait. The program asks for the
// terminal's attributes when it starts and waits for the reply; it comes through the same link,
// split, and from then on the wait is long enough for the link.
#include "tests/support/slow_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/term/bytes/timed_input_decoder.h"

namespace term {
namespace {

using Clock = TimedInputDecoder::Clock;

// What came out, one string per event: "k<code>", "m<action>,<button>,<row>,<column>", "r".
std::vector<std::string> Describe(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Type::Key) out.push_back("k" + std::to_string(e.key));
    if (e.type == InputEvent::Type::Refused) out.push_back("r");
    if (e.type == InputEvent::Type::Paste) out.push_back("p" + std::to_string(e.key));
    if (e.type == InputEvent::Type::Mouse) {
      out.push_back("m" + std::to_string(static_cast<int>(e.mouse.action)) + "," +
                    std::to_string(e.mouse.button) + "," + std::to_string(e.mouse.row) + "," +
                    std::to_string(e.mouse.column));
    }
  }
  return out;
}

struct Burst {
  std::string bytes;  // what the terminal sends at once
  std::vector<std::string> expected;
};

std::vector<std::string> Keys(std::initializer_list<int> keys) {
  std::vector<std::string> out;
  for (int k : keys) out.push_back("k" + std::to_string(k));
  return out;
}

// Feeds the pieces at their simulated times, expiring the wait wherever it falls between them,
// as the backend's poll would.
std::vector<InputEvent> Deliver(TimedInputDecoder& decoder,
                                const std::vector<test_support::SlowLink::Piece>& pieces) {
  std::vector<InputEvent> events;
  Clock::time_point now{};
  auto run_until = [&](Clock::time_point until) {
    while (std::optional<Clock::time_point> due = decoder.Deadline()) {
      if (*due > until) break;
      decoder.Expire(*due, events);
    }
  };
  for (const auto& piece : pieces) {
    now += std::chrono::milliseconds(piece.gap_ms);
    run_until(now);
    decoder.Feed(piece.bytes, now, events);
  }
  run_until(now + std::chrono::seconds(10));
  return events;
}

TEST(SlowLink, TwentySeedsNeitherQuitNorTypeStrayTextAndKeepTheTypedText) {
  const std::vector<Burst> bursts = {
      {"\x1b[?1;2c", {}},  // the reply to the program's question at its start
      {"\x1b[B", Keys({key::Down})},
      {"\x1b[B", Keys({key::Down})},
      {"\x1b[A", Keys({key::Up})},
      {"\x1bOP", Keys({key::F(1)})},
      {"\x1b[1;5C", Keys({key::CtrlRight})},
      {"\x1b[<0;12;7M", {"m0,0,7,12"}},
      {"\x1b[<0;12;7m", {"m1,0,7,12"}},
      {"\x1b[<35;40;20M\x1b[<35;41;20M", {"m2,-1,20,40", "m2,-1,20,41"}},
      {"Caf\xC3\xA9 M\xC3\xBCller \xC3\xB1",
       Keys({'C', 'a', 'f', 0x82, ' ', 'M', 0x81, 'l', 'l', 'e', 'r', ' ', 0xA4})},
      {"\x1b]11;rgb:0000/0000/0000\x07", {}},  // a late colour reply
      {"\r", Keys({key::Enter})},
      {"\x1b", Keys({key::Esc})},
  };
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    test_support::SlowLink link(seed);
    std::vector<test_support::SlowLink::Piece> pieces;
    std::vector<std::string> expected;
    for (const Burst& burst : bursts) {
      // The user presses the next key well after the last one (here always after the wait).
      for (auto& piece : link.Split(burst.bytes, 1500)) pieces.push_back(piece);
      expected.insert(expected.end(), burst.expected.begin(), burst.expected.end());
    }
    TimedInputDecoder decoder(InputDecoder(), std::chrono::milliseconds(75));
    decoder.AwaitReply(Clock::time_point{});
    EXPECT_EQ(Describe(Deliver(decoder, pieces)), expected) << "seed " << seed;
    EXPECT_GT(decoder.escape_delay().count(), 250) << "seed " << seed;
  }
}

// Without the reply the first key can still come cut: it gives at most an Esc, never typing,
// and the wait has grown after it.
TEST(SlowLink, AFirstCutKeyGivesNoTextAndTheWaitGrows) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    test_support::SlowLink link(seed);
    std::vector<test_support::SlowLink::Piece> pieces = link.Split("\x1b[<0;12;7M", 0);
    for (auto& piece : link.Split("\x1b[B", 1500)) pieces.push_back(piece);
    for (auto& piece : link.Split("ab", 1500)) pieces.push_back(piece);
    TimedInputDecoder decoder(InputDecoder(), std::chrono::milliseconds(75));
    std::vector<std::string> got = Describe(Deliver(decoder, pieces));
    std::vector<std::string> tail(got.end() - std::min<size_t>(got.size(), 3), got.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"k" + std::to_string(key::Down), "k97", "k98"}))
        << "seed " << seed;
    for (size_t i = 0; i + 3 < got.size(); ++i) {
      EXPECT_TRUE(got[i] == "k" + std::to_string(key::Esc) || got[i] == "m0,0,7,12")
          << "seed " << seed << ": " << got[i];
    }
  }
}

}  // namespace
}  // namespace term
