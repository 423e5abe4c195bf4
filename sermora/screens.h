// Sermora's screens and forms. Every one works on the program's record buffers (records.h); a form
// takes its action and hands back its result, as the framework's tables and forms do.
#pragma once

#include <cstdint>

#include "framework/form_action.h"

namespace sermora {

// The main screen: the tape table by date and time with the label preview on the cassette and
// the menu bar. Opens on the last page with the newest tape highlighted; returns when the user
// leaves it (Esc, Quit), which ends the program.
void MainScreen();

// The tape form over the cassette. kActionAdd adds the record in the TAPES buffer (blank or a
// copy), kActionChange changes and kActionDelete deletes the tape whose record is in the buffer.
// The result is kActionNone (with the tape's position) when the record was written, else the
// action it was called with. After an add or a change the buffer holds the tape written.
[[nodiscard]] framework::FormResult TapeForm(int16_t action);

// The category table, a list to maintain.
void CategoryTable();

// The category table picking for the tape form: Enter hands back kActionNone with the chosen
// category in the CATEGORY buffer; leaving without a pick hands back kActionSelect.
[[nodiscard]] framework::FormResult PickCategory();

// The category form: kActionAdd adds, kActionChange renames (every tape of the old name gets the
// new one), kActionDelete deletes the category and every tape of it, after the warning box. "No"
// in the warning box abandons every open window and restarts at a fresh main screen. The result
// as the tape form's.
[[nodiscard]] framework::FormResult CategoryForm(int16_t action);

// The church name form on record 1 of NAME, which it creates blank on first use. On return the
// NAME buffer holds the name as stored.
void ChurchNameForm();

// Runs the command "DECKRUN" and brings Sermora back: files reopened, mouse kit and floating
// cursor decided again as at start.
void RunDeckrun();

}  // namespace sermora
