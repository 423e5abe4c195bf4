// One accept step of a screen (AcceptStep): waits for one event on the top open form, applies
// the keys every screen shares (Ctrl-Enter, Ctrl-Esc, EXIT, QUIT, mouse moves between fields)
// and tells the caller what to do with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/screen/screen.h"

namespace framework {

inline constexpr int kAcceptLeave = 1;    // leave the procedure
inline constexpr int kAcceptRestart = 2;  // restart the procedure's loop
inline constexpr int kAcceptHandle = 0;   // handle the event (AcceptedField(), LASTKEY)

// The target that Ctrl-Enter sets: beyond every field, so the form runs to its completion field.
inline constexpr int16_t kRunToCompletion = 9999;

// target_field: the caller's target (0 none); while it is set and not yet reached, each field
// completes by itself so that its checks run, until the target or a field whose check keeps the
// cursor. procedure_name goes to FORM_NAME. window_rect: the rectangle OpenWindow returned; the
// next window opened from this one goes 2 rows below and 2 columns right of its corner.
// Sets LASTKEY and HOTWORD. QUIT (pseudo-key 6) ends the program. Ctrl-Enter stores the screen,
// sets the target to kRunToCompletion and moves on (returns 0). Ctrl-Esc, EXIT (pseudo-key 4), and
// Esc on field 1 or 2 return 1. A mouse move to another field returns 2 after moving there.
// may_click: when given, a click on a field it answers false for (a field the screen's rules pass
// over as things stand) is refused with the chirp: nothing is chosen and the cursor stays.
int AcceptStep(int16_t& target_field, std::string_view procedure_name,
               const screen::Rect& window_rect,
               const std::function<bool(int field)>& may_click = {});

// The field a mouse click chose, when the accept step that just ended brought the cursor there
// (the fields on the way completed by themselves); 0 after any other step. A field check that
// moves the cursor on must not carry it past the clicked field.
int ClickedFieldReached();

}  // namespace framework
