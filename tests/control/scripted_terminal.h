// A terminal fed from a script of keys and checks. A check runs when the program next blocks
// waiting for input, so it sees the screen as the program left it for the user; when the script
// is used up the terminal hangs up.
#pragma once

#include <deque>
#include <functional>
#include <variant>

#include "platform/term/backend.h"

namespace control_test {

class ScriptedTerminal : public term::Backend {
 public:
  void PushKey(int key) { script_.emplace_back(key); }
  void PushCheck(std::function<void()> check) { script_.emplace_back(std::move(check)); }

  void WriteRun(int, int, const term::Cell*, int) override {}
  void SetCursor(int, int, bool, bool) override {}
  void Flush() override {}
  term::InputEvent ReadEvent(int timeout_ms) override {
    term::InputEvent event;
    if (script_.empty()) {
      event.type = term::InputEvent::Type::HangUp;
      return event;
    }
    if (auto* check = std::get_if<std::function<void()>>(&script_.front())) {
      if (timeout_ms <= 0) return event;  // only when the program really waits
      std::function<void()> run = std::move(*check);
      script_.pop_front();
      run();
      return event;
    }
    event.type = term::InputEvent::Type::Key;
    event.key = std::get<int>(script_.front());
    script_.pop_front();
    return event;
  }
  void Beep(int, int) override {}
  void Suspend() override {}
  void Resume() override {}
  bool HasMouse() const override { return false; }
  bool DrawsUtf8() const override { return true; }
  bool ScriptDone() const { return script_.empty(); }

 private:
  std::deque<std::variant<int, std::function<void()>>> script_;
};

}  // namespace control_test
