#include "platform/input/input.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/clock/clock.h"

namespace input {
namespace {

// Longest single block on the terminal while nothing else is due; short enough that signals
// and hang-ups are noticed promptly.
constexpr int kLongestWaitMs = 250;
// More than any field holds; the rest of a longer paste is cut.
constexpr size_t kLongestPaste = 4096;

// What the input layer keeps for the program: the terminal it reads, the key queues, the mouse
// events not yet translated, the aliases and the hooks it runs while waiting.
struct InputState {
  term::Backend* backend = nullptr;
  std::function<void()> before_wait;
  std::deque<int> stuffed;  // program-side keyboard buffer
  std::deque<int> typed;    // terminal keys read ahead, aliases applied
  std::string pasted;       // the text behind the key::PseudoPaste in typed
  std::deque<term::MouseEvent> mouse;
  std::function<void()> mouse_pump;
  std::function<void(char32_t)> refused_key;
  std::map<int, int> aliases;
  std::function<void()> idle;
  int idle_interval_ms = 0;
  bool idle_ran = false;
  int64_t idle_last_ms = 0;
  bool in_idle = false;
  bool in_pump = false;
  int keycode = 0;
};

InputState& ProgramInput() {
  static InputState state;
  return state;
}

// Takes in what the terminal has, waiting up to timeout_ms for the first event and not at all for
// the ones after it. Returns true when a key arrived.
bool PollTerminal(int timeout_ms) {
  InputState& s = ProgramInput();
  if (s.backend == nullptr) {
    return false;
  }
  if (timeout_ms > 0 && s.before_wait) {
    s.before_wait();
  }
  bool got_key = false;
  bool got_mouse = false;
  bool pasting = false;
  int wait = timeout_ms;
  for (;;) {
    term::InputEvent event = s.backend->ReadEvent(wait);
    wait = 0;
    if (event.type == term::InputEvent::Type::None) {
      break;
    }
    if (event.type == term::InputEvent::Type::HangUp) {
      throw EndOfInput();
    }
    if (event.type == term::InputEvent::Type::Key && event.key > 0) {
      auto alias = s.aliases.find(event.key);
      s.typed.push_back(alias == s.aliases.end() ? event.key : alias->second);
      got_key = true;
      break;  // leave later events in the terminal: the program may change aliases meanwhile
    }
    if (event.type == term::InputEvent::Type::Paste) {
      // The whole paste is one key; its characters are never aliases, commands or Enter.
      if (!pasting) {
        pasting = true;
        if (std::find(s.typed.begin(), s.typed.end(), key::PseudoPaste) == s.typed.end()) {
          s.pasted.clear();  // what no one took is gone
          s.typed.push_back(key::PseudoPaste);
        }
      }
      if (s.pasted.size() < kLongestPaste) s.pasted.push_back(static_cast<char>(event.key));
      got_key = true;
      continue;
    }
    if (event.type == term::InputEvent::Type::Refused) {
      if (s.refused_key) {
        s.refused_key(event.refused);
      }
      continue;
    }
    if (event.type == term::InputEvent::Type::Mouse) {
      if (static_cast<int>(s.mouse.size()) >= kMouseQueueSize) {
        s.mouse.pop_front();
      }
      s.mouse.push_back(event.mouse);
      got_mouse = true;
    }
    // Resize: the screen asks the backend for a full redraw at its next Present.
  }
  if (got_mouse && s.mouse_pump && !s.in_pump) {
    s.in_pump = true;
    struct Reset {
      ~Reset() { ProgramInput().in_pump = false; }
    } reset;
    s.mouse_pump();
  }
  return got_key;
}

bool KeyReady() { return !ProgramInput().stuffed.empty() || !ProgramInput().typed.empty(); }

int TakeKey() {
  InputState& s = ProgramInput();
  int key;
  if (!s.stuffed.empty()) {
    key = s.stuffed.front();
    s.stuffed.pop_front();
  } else {
    key = s.typed.front();
    s.typed.pop_front();
  }
  return key;
}

bool IdleDue() {
  InputState& s = ProgramInput();
  if (!s.idle || s.in_idle) {
    return false;
  }
  if (!s.idle_ran || s.idle_interval_ms == 0) {
    return true;
  }
  return platform::CurrentClock().MonotonicMs() - s.idle_last_ms >= s.idle_interval_ms;
}

void RunIdle() {
  InputState& s = ProgramInput();
  s.in_idle = true;
  struct Reset {
    ~Reset() { ProgramInput().in_idle = false; }
  } reset;
  s.idle_ran = true;
  s.idle_last_ms = platform::CurrentClock().MonotonicMs();
  std::function<void()> idle = s.idle;  // the procedure may replace itself
  idle();
}

}  // namespace

void AttachBackend(term::Backend* backend) { ProgramInput().backend = backend; }
term::Backend* AttachedBackend() { return ProgramInput().backend; }

void SetBeforeWait(std::function<void()> hook) { ProgramInput().before_wait = std::move(hook); }

bool StuffKey(int code) {
  InputState& s = ProgramInput();
  if (code <= 0 || static_cast<int>(s.stuffed.size()) >= kKeyBufferSize) {
    return false;
  }
  s.stuffed.push_back(code);
  return true;
}

void ClearKeyboard() {
  ProgramInput().stuffed.clear();
  ProgramInput().typed.clear();
  ProgramInput().pasted.clear();
}

std::string TakePaste() { return std::exchange(ProgramInput().pasted, std::string()); }

bool KeyWaiting() { return WaitForKey(kLookAheadWaitMs); }

bool KeyPending() { return KeyReady() || PollTerminal(0) || KeyReady(); }

bool WaitForKey(int timeout_ms) {
  if (KeyReady()) {
    return true;
  }
  // The second check catches keys that a hook or the mouse pump stuffed during the poll, which the
  // poll's own result does not report.
  return PollTerminal(timeout_ms < 1 ? 1 : timeout_ms) || KeyReady();
}

int AskKey() {
  InputState& s = ProgramInput();
  for (;;) {
    if (KeyReady()) {
      s.keycode = TakeKey();
      return s.keycode;
    }
    if (IdleDue()) {
      RunIdle();
      if (KeyReady()) {
        continue;
      }
      // The procedure came back without a key: block briefly instead of calling it again.
      PollTerminal(kLookAheadWaitMs);
      continue;
    }
    if (s.backend == nullptr) {
      throw EndOfInput();
    }
    int wait = kLongestWaitMs;
    if (s.idle && !s.in_idle && s.idle_interval_ms > 0) {
      int64_t until_due =
          s.idle_interval_ms - (platform::CurrentClock().MonotonicMs() - s.idle_last_ms);
      if (until_due < wait) {
        wait = until_due < 1 ? 1 : static_cast<int>(until_due);
      }
    }
    PollTerminal(wait);
  }
}

int CurrentKeyCode() { return ProgramInput().keycode; }
void SetKeyCode(int code) { ProgramInput().keycode = code; }

void SetAlias(int from, int to) { ProgramInput().aliases[from] = to; }
void ClearAlias(int from) { ProgramInput().aliases.erase(from); }
void ClearAliases() { ProgramInput().aliases.clear(); }

void SetIdleProcedure(std::function<void()> procedure, int interval_seconds) {
  InputState& s = ProgramInput();
  s.idle = std::move(procedure);
  s.idle_interval_ms = interval_seconds > 0 ? interval_seconds * 1000 : 0;
  s.idle_ran = false;
}

bool MouseEventWaiting() { return !ProgramInput().mouse.empty(); }

std::optional<term::MouseEvent> TakeMouseEvent() {
  InputState& s = ProgramInput();
  if (s.mouse.empty()) {
    return std::nullopt;
  }
  term::MouseEvent event = s.mouse.front();
  s.mouse.pop_front();
  return event;
}

void SetMousePump(std::function<void()> pump) { ProgramInput().mouse_pump = std::move(pump); }

void SetRefusedKeyHandler(std::function<void(char32_t)> handler) {
  ProgramInput().refused_key = std::move(handler);
}

bool HasMouse() { return ProgramInput().backend != nullptr && ProgramInput().backend->HasMouse(); }

void Reset() {
  term::Backend* backend = ProgramInput().backend;
  std::function<void()> before_wait = std::move(ProgramInput().before_wait);
  ProgramInput() = InputState{};
  ProgramInput().backend = backend;
  ProgramInput().before_wait = std::move(before_wait);
}

}  // namespace input
