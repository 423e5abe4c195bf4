// Waiting for other stations with the user in charge: a try again and again, with a short pause
// between tries, until it succeeds, the time runs out or the user presses Esc. The opening of a
// file another station keeps closed and a record another station holds both wait this way.
#pragma once

#include <functional>

namespace framework {

enum class WaitEnd {
  kDone,      // a try succeeded
  kTimedOut,  // the time ran out with the last try still refused
  kGaveUp,    // the user pressed Esc
};

// try_once returns true when it succeeded (or failed in a way waiting cannot mend). It runs at
// once and then after every pause for as long as seconds, in real time, allow. Keys other than
// Esc pressed meanwhile are passed over: the screen is waiting, not taking input.
// show_waiting, when given, runs once before the first pause, to tell the user what the program
// waits for; a first try that succeeds, or no time to wait at all, shows nothing.
WaitEnd WaitForOthers(double seconds, const std::function<bool()>& try_once,
                      const std::function<void()>& show_waiting = {});

}  // namespace framework
