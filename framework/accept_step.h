// One accept step of a screen (AcceptStep): waits for one event on the top open form, applies
// the keys every screen shares (Ctrl-Enter, Ctrl-Esc, EXIT, QUIT, mouse moves between fields)
// and tells the caller what happened and what to do with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"

namespace framework {

enum class AcceptOutcome {
  kHandle,   // handle the event: the result's field and key say which and how
  kLeave,    // leave the procedure
  kRestart,  // restart the procedure's loop
};

// What one accept step did.
struct AcceptResult {
  AcceptOutcome outcome = AcceptOutcome::kHandle;
  int field = 0;  // the field the step completed or ended (screen::AcceptedField(), 0 without one)
  int key = 0;    // key code of the event, 0 when a mouse event only ended the wait
  // The field a mouse click chose, when this step brought the cursor there (the fields on the
  // way completed by themselves); 0 otherwise. A field check that moves the cursor on must not
  // carry it past the clicked field.
  int clicked_field_reached = 0;
};

// The target that Ctrl-Enter sets: beyond every field, so the form runs to its completion field.
inline constexpr int16_t kRunToCompletion = 9999;

// The procedure name is kept to this many characters.
inline constexpr std::size_t kFormNameWidth = 12;

// Where the next window opens; 0 in either: the window's own position.
struct WindowPlace {
  int row = 0;
  int column = 0;
  bool operator==(const WindowPlace&) const = default;
};

// What the accept step keeps while and between its waits. The idle loop and the global key
// handlers read it while a form waits (they are handed it); the step owns the one instance.
struct AcceptState {
  bool waiting = false;  // a form waits in its accept step
  int start_field = 0;   // the field that was current when the step began
  // The field under the highlight as the idle loop last saw it; -1 after the wait ended.
  int highlight_field = 0;
  bool mouse_moved_cursor = false;  // the idle loop saw the mouse move the cursor to another field
  bool restart_asked = false;       // a global key handler asked the step to restart
  std::string form_name;            // the procedure accepting input (diagnostics and help)
  // Set to 2 rows below and 2 columns right of the corner of the window that accepts; a lookup
  // or a box may place it elsewhere before it opens its window.
  WindowPlace next_window;
  // The field each open form completed last, so that a run towards a target stops when a
  // field's check keeps the cursor where it was (or sends it back) instead of completing it
  // again forever.
  std::unordered_map<const screen::OpenForm*, int> last_completed;
};

// The accept step's state.
AcceptState& AcceptStepState();
// Puts it back to how the program starts (tests, one program after another in one process).
void ResetAcceptState();

// target_field: the caller's target (0 none); while it is set and not yet reached, each field
// completes by itself so that its checks run, until the target or a field whose check keeps the
// cursor. procedure_name becomes the state's form_name. window_rect: the rectangle OpenWindow
// returned; the next window opened from this one goes 2 rows below and 2 columns right of its
// corner. Sets HOTWORD. QUIT (pseudo-key 6) ends the program. Ctrl-Enter stores the screen, sets
// the target to kRunToCompletion and moves on (kHandle). Ctrl-Esc, EXIT (pseudo-key 4), and Esc
// on field 1 or 2: kLeave. A mouse move to another field: kRestart after moving there.
// may_click: when given, a click on a field it answers false for (a field the screen's rules pass
// over as things stand) is refused with the chirp: nothing is chosen and the cursor stays.
[[nodiscard]] AcceptResult AcceptStep(int16_t& target_field, std::string_view procedure_name,
                                      const screen::Rect& window_rect,
                                      const std::function<bool(int field)>& may_click = {});

}  // namespace framework
