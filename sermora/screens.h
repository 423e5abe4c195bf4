// Sermora's screens and forms. Every one works on the program's record buffers (records.h) and
// talks to its caller through REQACTION, as the framework's tables and forms do.
#pragma once

namespace sermora {

// The main screen: the tape table by date and time with the label preview on the cassette and
// the menu bar. Opens on the last page with the newest tape highlighted; returns when the user
// leaves it (Esc, Quit), which ends the program.
void MainScreen();

// The tape form over the cassette. REQACTION 1 adds the record in the TAPES buffer (blank or a
// copy), 2 changes and 3 deletes the tape whose record is in the buffer; REQACTION is 0 on return
// when the record was written, else the action it was called with. After an add or a change the
// buffer holds the tape written.
void TapeForm();

// The category table. With REQACTION 4 (picking for the tape form) Enter returns REQACTION 0
// with the chosen category in the CATEGORY buffer; otherwise it is a list to maintain.
void CategoryTable();

// The category form: REQACTION 1 adds, 2 renames (every tape of the old name gets the new one),
// 3 deletes the category and every tape of it, after the warning box. "No" in the warning box
// abandons every open window and restarts at a fresh main screen.
void CategoryForm();

// The church name form on record 1 of NAME, which it creates blank on first use. On return the
// NAME buffer holds the name as stored.
void ChurchNameForm();

// Runs the command "DECKRUN" and brings Sermora back: files reopened, mouse kit and floating
// cursor decided again as at start.
void RunDeckrun();

}  // namespace sermora
