// The Mouse Trap kit: the mouse pointer, clickable words and hot spots, the scroll bar, window
// shadows and the refusal chirp.
//
// How a left click is read (TranslateMouseEvents takes the terminal's mouse events and turns them
// into stuffed keys):
//  - on the scroll bar: the arrows stuff the mouse-scroll keys (Ctrl-Right one row up, Ctrl-Left
//    one row down, repeated each second while held); a press on the track moves the thumb there
//    (event 90 at once) and, while the button stays down, drags it on like a press on the thumb;
//    a dragged thumb let go on another row than it started gives event 90 with that row;
//  - on a filled row of the accepting form's table (its point field): event 91 with the row; a
//    second click on the same row within half a second stuffs Enter instead;
//  - on another field of the accepting form (directly or through a hot spot that names it): that
//    field becomes the current one; the idle loop reports the move. A click on the current
//    field ends the wait (key 14, no key carried) unless it is a plain entry field;
//  - on a word (or inside a hot spot, whose text then counts as the word): the hot-word table
//    decides. A word in the table stuffs its key; a function-key word is named like its key
//    ("F9" is "F9_KEY") and looked up again; any other word, and a click on nothing, stuffs
//    pseudo-key 12 with the word in upper case (blank for nothing) as the hot word. The second
//    click of a double click on a word of the table stuffs nothing more (a button gives its
//    command once); other words get it again with the double-click flag set;
//  - outside the window that has the input: refused with the chirp.
// The right button stuffs Esc, and any press ends the wait, while click-as-key is requested;
// a press that does so clears the byte.
// Events that carry no key stuff kMouseEventKey; the event record says what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kits/kit_exchange.h"
#include "platform/kits/scroll_bar.h"
#include "platform/screen/form.h"

namespace kits {

// Resets the kit with the program's five blocks (the program keeps them for as long as it runs;
// the kit refers to the exchange, the click place and the clicked word from now on and reads
// the hot-word table and the display settings now). Reports debug mode from the file "DEBUG" in
// the current directory and whether the terminal has a mouse; clears the event record, the hot
// word, click-as-key, marks-need-redraw, hot spots and scroll bar; hides the pointer; paints the
// kit's background over the whole screen unless keep-screen is requested. From
// now on mouse events arriving during any key wait are translated.
void ResetMouseTrap(KitExchange& shared, std::span<const uint8_t> hot_words,
                    ClickPlace& click_place, ClickedWord& text,
                    std::span<const uint8_t> display_settings);

// Lets go of the mouse: hides the pointer, forgets a drag or a held arrow and drops the mouse
// events not yet translated.
void ReleaseMouse();
// Ends the kit: lets go of the mouse, stops translating mouse events, forgets hot spots and the
// scroll bar. A later ResetMouseTrap starts it again.
void EndMouseTrap();

// Shows and hides the mouse pointer (not counted: one hide undoes any number of shows).
void ShowMousePointer();
void HideMousePointer();

// Translates the mouse events that arrived since the last call into stuffed keys, and brings the
// highlight-field word and the pointer up to date.
void TranslateMouseEvents();

// 1 when a file of that name exists (trailing blanks ignored; letter case ignored when there is
// no file of exactly that name, as the marker files may have been copied in either case).
int MarkerFileExists(std::string_view name);

// Brings the check-box and radio marks shown in the accepting form's fields up to the marks of
// the exchange (a form drawn with the plain marks shows the floating cursor's boxes after).
void RedrawToggleMarks();

// Clock-driven work, called by the idle loop: once a second repeats a held scroll-bar arrow and
// reports blanking suppressed while the mouse was used within the last five minutes; once
// a minute checks again whether the terminal reports the mouse.
void OnEachSecond();
void OnEachMinute();

// The kit's global hot keys, run after the program's own (does nothing when handled is 1
// already). An Alt-letter that is the hot letter of a menu word on the screen chooses that word
// as a click would. Keys the kit names (F1..F12 as "F9_KEY", the shifted function keys as
// "CTRL_F1", "ALT_F2", "SHIFT_F3", Alt-letters as "ALT_P") go through the hot-word table under
// their name: a name there that stands for another key stuffs that key (F3 as "F3_KEY" is
// pseudo-key 4); a name not there stuffs pseudo-key 12 with the name as the hot word. Either way
// handled becomes 1 and the screen ignores the event; the stuffed key arrives as the next event.
// A name that stands for the key itself (F1), and keys the kit does not name, are left alone.
void HandleKitHotKeys(int16_t& handled);

// Registers the clickable spots of a window at (window_row, window_column) (spot coordinates are
// window-relative). Replaces the spots registered before. A spot one or two rows high that names
// no field is a menu word for the Alt hot letters.
void RegisterHotSpots(const std::vector<screen::HotSpot>& spots, int window_row, int window_column);

// A hot-spot table written as bytes in a program's source: entries of six bytes (row, column, a
// colour byte this kit does not use, field number, height, width); a shorter tail is ignored.
std::vector<screen::HotSpot> HotSpotsFromBytes(std::span<const uint8_t> bytes);

// Shadow options beyond the two the forms name.
inline constexpr uint8_t kShadowRight = 1;
inline constexpr uint8_t kShadowBottom = 2;
inline constexpr uint8_t kShadowWideRight = 4;  // the right shadow is two columns wide
inline constexpr uint8_t kShadowShaded = 8;     // shadow cells drawn in light shade

// Draws a window's shadow inside its rectangle (screen coordinates): the last column (two with
// kShadowWideRight) of every row for kShadowRight, the last row but the right shadow's columns
// for kShadowBottom; the cells keep their characters (or become light shade with kShadowShaded)
// in the shadow colour of the display settings. Registers spots at the window like RegisterHotSpots
// when any are given.
void DrawShadow(int row, int column, int height, int width, uint8_t options,
                const std::vector<screen::HotSpot>& spots = {});

// Draws the scroll bar of the group and makes it the one clicks and drags act on.
void ShowScrollBar(const ScrollBarGroup& group);
// Forgets the scroll bar (a table without one, or the table closed).
void DropScrollBar();

// While one lives, Alt hot letters, hot spots and the scroll bar count over the whole screen
// instead of only the window on top: for a small prompt that stands in for the screen beneath it
// (the empty-table prompt, which hands the screen's menu words on to its table). Nest freely.
class ClicksReachBeneath {
 public:
  ClicksReachBeneath();
  ~ClicksReachBeneath();
  ClicksReachBeneath(const ClicksReachBeneath&) = delete;
  ClicksReachBeneath& operator=(const ClicksReachBeneath&) = delete;
};

// The standard refusal sound (silent when the display settings turn sound off).
void Chirp();
inline constexpr int kChirpFrequency = 1800;
inline constexpr int kChirpMs = 25;

// ---- State the framework reads -------------------------------------------------------------

// The exchange in force (the one given to the last ResetMouseTrap; the kit's own before).
KitExchange& Exchange();
// Where the last click was (screen row and column) and its word as shown.
const ClickPlace& LastClick();
const ClickedWord& ClickedText();
// Clears the event record (a screen does this before each accept step).
void ClearMouseEvent();
// Tells the kit which fields are check boxes or radio buttons: a click on such a field that is
// current ends the wait like a click on a choice field. Empty function: none are.
void SetToggleFieldTest(std::function<bool(int field)> is_toggle);

// Two clicks on the same place within this time are a double click.
inline constexpr int64_t kDoubleClickMs = 500;
// Mouse use within this time keeps the screen from blanking.
inline constexpr int64_t kMouseActivityHoldsScreenMs = 300'000;

// The pointer as the kit shows it: visible, and where (0, 0 before the mouse was seen).
bool PointerVisible();
int PointerRow();
int PointerColumn();

}  // namespace kits
