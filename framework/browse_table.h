// The browse procedure: one reusable table that every list of records in both programs is an
// instance of. It shows one page of a file in the order of one key, with a highlight bar, a
// locator, optionally a scroll bar, and keys that add, change or delete the highlighted record
// through the table's update form. Only the page on screen is kept; every move reads the file
// afresh, so other stations' changes show at the next fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/browse_cursor.h"
#include "framework/form_action.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/form.h"

namespace framework {

// The second key for keypad * (add a copy of the highlighted record), for keyboards without a
// keypad: Ctrl-C, the usual key for copying.
inline constexpr int kCopyKey = key::Ctrl('C');

// What makes one table: its window and fields, its file's look, its form and its switches.
struct BrowseTableSetup {
  std::string procedure_name;  // for the help system and the accept step ("CATEGORYT1")
  std::string help_topic;      // set when the table opens ("004"); empty keeps the current one
  // The window. Its fields must include the start field (a hidden field, the first), the locator
  // field (any field at the locator's place; the table turns it into a display of the typed
  // text) and the table field (a point field whose rows.height is the page's row count; the
  // table supplies its rows and current row).
  screen::FormLayout window;
  uint8_t window_options = 0;  // OpenWindow shadow options
  int start_field = 1;
  int locator_field = 2;
  int table_field = 3;
  // The locator's picture: a date picture makes a date locator; otherwise its width is the room
  // for typed text ("@S20").
  std::string locator_picture = "@S20";
  // The row text (the table field's width) from the record in the record buffer.
  std::function<std::string()> row_text;
  bool has_scroll_bar = false;
  int scroll_bar_offset = 0;  // added to the bar's column (-1 category table, -15 report table)
  // The update form, called with kActionAdd, kActionChange or kActionDelete and the record in
  // the file's buffer; it hands back kActionNone and the record's position when it wrote it.
  std::function<FormResult(int16_t action)> update_form;
  bool may_add = true, may_change = true, may_delete = true, show_empty_prompt = true;
  // The table's own words after the global key handlers did not take a hot word (HOTWORD set,
  // the highlighted record in the buffer): true when it handled it.
  std::function<bool()> hot_words;
  // Keys of this table on the table field, before the standard keys: true when handled.
  std::function<bool(int key)> extra_keys;
  // Called whenever the highlight comes to rest, with the highlighted record in the buffer (an
  // empty table: with the buffer cleared).
  std::function<void()> on_highlight;
};

// While one of a table's own keys (extra_keys) or a hot word's handler runs: shows the page at the
// record at position with it highlighted, the record in the buffer and on_highlight called, so that
// a window opened beside the table (a search) can move the highlight while it stays open. The
// window must not cover the table. False (nothing changed) when no table runs a key or a hot word,
// or the record is not there any more.
bool ShowRecordInTable(int32_t position);

// Runs the table until the user leaves it (Esc, EXIT). NEXT_TABLE_FILL chooses where the first build
// starts (3 the last page; else the first page) and is 0 again once the table field has been
// reached.
void RunBrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor);

// Runs the table to pick a record: Enter on a row picks it and leaves. Hands back kActionNone and
// the picked record's position, with the record in the file's buffer; kActionSelect when the user
// left without picking. With NEXT_TABLE_FILL 0 the first build starts at the record matching the key
// value in the buffer.
[[nodiscard]] FormResult PickFromBrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor);

}  // namespace framework
