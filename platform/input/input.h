// The keyboard and mouse input of a program: a program-side keyboard buffer for stuffed keys
// (read before the terminal), the key-waiting test, asking for one key, the current key code, key
// aliases, the idle procedure, and the queue of raw mouse events that the mouse kit turns into
// keys. One program has one input; these calls act on it.
//
// Nothing here spins: every wait blocks on the attached backend with a timeout. When the terminal
// is gone (hang-up, end of a test script) the waiting call throws EndOfInput, which the main
// procedure catches so that every window and file closes on the way out.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/keys/keycodes.h"
#include "platform/term/backend.h"

namespace input {

// Thrown by a waiting call when no more input can ever arrive.
class EndOfInput : public std::runtime_error {
 public:
  EndOfInput() : std::runtime_error("end of input") {}
};

// How long the key-waiting test waits on the terminal before it answers "no key". A key or a mouse
// event ends the wait at once, so this only sets how often an idle loop wakes (the once-a-second
// work needs no finer steps).
inline constexpr int kLookAheadWaitMs = 20;
// Room in the program-side keyboard buffer and in the mouse-event queue.
inline constexpr int kKeyBufferSize = 64;
inline constexpr int kMouseQueueSize = 256;

// Uses backend for every wait from now on (nullptr: none; waits then end with EndOfInput unless
// a stuffed key is there). The caller keeps ownership.
void AttachBackend(term::Backend* backend);
term::Backend* AttachedBackend();

// Called before every blocking wait, so that what was drawn is shown first (the screen installs
// its Present here). Empty function: none.
void SetBeforeWait(std::function<void()> hook);

// Places a key code in the program-side keyboard buffer, behind keys stuffed earlier. Codes 1..31
// are pseudo-keys; they have no keyboard origin. Returns false (and drops the key) when the buffer
// is full or code is not positive.
bool StuffKey(int code);
// Forgets every stuffed key and every terminal key read ahead but not yet taken.
void ClearKeyboard();

// The key-waiting test: true when a key can be taken at once. When none is there it waits up to
// kLookAheadWaitMs on the terminal (taking in mouse events meanwhile). Throws EndOfInput on
// hang-up. Never calls the idle procedure.
bool KeyWaiting();
// The same without any wait and without showing the screen first: true when a key has already
// arrived (stuffed, read ahead, or in the terminal now).
bool KeyPending();
// The same with a wait of up to timeout_ms, for a loop that has nothing to do before then: it
// blocks on the terminal until a key arrives (true), mouse events arrive (false, after the mouse
// pump ran) or the time is up (false).
bool WaitForKey(int timeout_ms);

// Waits for one key and returns it; it also becomes the current key code. While waiting it calls
// the idle procedure (see SetIdleProcedure) and otherwise blocks on the terminal. Throws
// EndOfInput on hang-up.
int AskKey();

// The current key code: the key last taken by AskKey (or set by SetKeyCode); 0 before any.
int CurrentKeyCode();
void SetKeyCode(int code);

// Key aliases: a key pressed on the keyboard as `from` is received as `to` (stuffed keys are
// taken as they are). Setting an alias for `from` again replaces it.
void SetAlias(int from, int to);
void ClearAlias(int from);
void ClearAliases();

// The idle procedure: AskKey calls it while it waits, at most once per interval_seconds (0 = each
// time it is about to wait). It may itself loop until KeyWaiting() is true, as the programs' idle
// procedure does; it is never re-entered while it runs. An empty function removes it.
void SetIdleProcedure(std::function<void()> procedure, int interval_seconds);

// Raw mouse events in arrival order, for the mouse kit. When the queue is full the oldest event
// is dropped.
bool MouseEventWaiting();
std::optional<term::MouseEvent> TakeMouseEvent();
// Called after mouse events arrived during a wait (the kit may turn them into stuffed keys
// there). Empty function: none.
void SetMousePump(std::function<void()> pump);

// Called with the character when one was typed that the screen's code page cannot hold (the
// euro sign, a CJK character, Ó; 0 when the terminal did not say which): it is not taken, and
// this handler tells of the refusal (the mouse kit installs its chirp). Empty function: the
// refusal is silent.
void SetRefusedKeyHandler(std::function<void(char32_t)> handler);

// A text the terminal pasted arrives as one key, key::PseudoPaste; this gives its text (code-page
// 437 codes, with '\r', '\n' and '\t' for its line breaks and tabs) and forgets it. Empty when
// nothing was pasted since it was last taken.
std::string TakePaste();

// True when the terminal accepted mouse reporting (false without a backend).
bool HasMouse();

// Forgets all input state: buffer, aliases, current key, idle procedure, mouse queue and pump,
// the refusal handler (the backend and the before-wait hook stay). For tests and program restarts.
void Reset();

}  // namespace input
