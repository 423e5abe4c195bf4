#include "sermora/highlight_watch.h"

#include <utility>

#include "framework/globals.h"
#include "framework/mouse_idle.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"

namespace sermora {
namespace {

std::function<bool()>& Watch() {
  static std::function<bool()> watch;
  return watch;
}

void GuardedIdle() {
  // No look-ahead wait here: that would show the moved highlight first and the label one wait
  // later. A key already there (a held-down key) still moves on before the label is drawn.
  if (framework::ACCEPT_ACTIVE != 0 && Watch() && !input::KeyPending() && Watch()()) {
    framework::RESTART_SIGNAL = 1;
    input::StuffKey(key::PseudoRestart);
  }
  framework::IdleWhileWaiting();
}

}  // namespace

void InstallIdleGuard() { input::SetIdleProcedure(GuardedIdle, 0); }

HighlightWatch::HighlightWatch(std::function<bool()> moved) : previous_(std::move(Watch())) {
  Watch() = std::move(moved);
}

HighlightWatch::~HighlightWatch() { Watch() = std::move(previous_); }

}  // namespace sermora
