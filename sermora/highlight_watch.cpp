#include "sermora/highlight_watch.h"

#include <utility>

#include "framework/mouse_idle.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"

namespace sermora {
namespace {

HighlightWatch::Moved& Watch() {
  static HighlightWatch::Moved watch;
  return watch;
}

void GuardedIdle(framework::AcceptState& accept) {
  // No look-ahead wait here: that would show the moved highlight first and the label one wait
  // later. A key already there (a held-down key) still moves on before the label is drawn.
  if (accept.waiting && Watch() && !input::KeyPending() && Watch()(accept)) {
    accept.restart_asked = true;
    input::StuffKey(key::PseudoRestart);
  }
  framework::IdleWhileWaiting(accept);
}

}  // namespace

void InstallIdleGuard(framework::AcceptState& accept) {
  input::SetIdleProcedure([&accept] { GuardedIdle(accept); }, 0);
}

HighlightWatch::HighlightWatch(Moved moved) : previous_(std::move(Watch())) {
  Watch() = std::move(moved);
}

HighlightWatch::~HighlightWatch() { Watch() = std::move(previous_); }

}  // namespace sermora
