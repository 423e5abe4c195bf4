// The main procedure that both programs run at start (SermoraMain, DeckrunMain) and the small
// procedures of the main module that every screen relies on. What differs between the two
// programs comes in a ProgramDescription that each program supplies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/record_file.h"

namespace framework {

// One data file the program opens at start and around another program's run.
struct ProgramFile {
  store::RecordFile* file = nullptr;  // the program's file object; not owned
  std::string title;                  // "Tapes", "Category", "Name", "RwSetup"
};

// A hot word the program itself handles in HandleProgramHotWords ("F9_KEY" opens Sermora's
// calendar).
struct ProgramHotWord {
  std::string word;  // as the kit names it, upper case
  std::function<void()> action;
};

struct ProgramDescription {
  std::string help_file;              // "SERMORA.HLP" / "DECKRUNG.HLP"
  bool keep_screen_on_reset = false;  // Sermora: the kit must not paint its background
  std::vector<ProgramFile> files;     // in the order they are opened
  std::vector<ProgramHotWord> hot_words;
  std::string blanker_title;  // "Sermora!" / "Ostrane Company"
  // The first screens, called in order: Sermora ShowMouseCheck then MainScreen, Deckrun
  // ReportTable.
  std::vector<std::function<void()>> first_screens;
};

// Makes description the program in force (the procedures below read it). The caller keeps it
// alive for as long as the program runs, so a temporary is refused: it would be gone at once.
void SetProgram(const ProgramDescription& description);
void SetProgram(ProgramDescription&& description) = delete;
// No program in force: the procedures read an empty description.
void ClearProgram();
const ProgramDescription& Program();

// The start sequence: sets the key aliases and the exit procedure, sets the mouse up
// (SetUpMouse), names the help file, opens the files, installs the idle procedure and calls the
// first screens; then BailOut. Returns the program's exit code
// once the exit procedure has run (control::RunMainProcedure around it).
int RunProgram(const ProgramDescription& description);

// The start sequence alone (what RunProgram runs inside the main procedure runner).
void MainProcedure();

// close_only 0: opens every file of the program (CREATE_MISSING true before each), with the
// lock-wait at 120 seconds while opening and none afterwards; nothing is opened when the kit's
// debug mode is on. close_only 1: closes them all. Clears USE_CACHE either way.
void OpenProgramFiles(uint8_t close_only = 0);

// The program's own global hot words: handled 1 when key, the key of the event just accepted, is
// pseudo-key 12 with a hot word the program knows (and its action ran), else 0.
void HandleProgramHotWords(int key, int16_t& handled);

// Shows the mouse cursor, waits for one key (it becomes the current key code), hides the cursor.
void WaitForKeyWithPointer();

// The exit procedure: shuts the kits down and resets the mouse kit with the five blocks.
void ShutDownKits();

// Does nothing; making it the main procedure ends the program.
void BailOut();

// ResetMouseTrap with the program's five blocks (at start, around another program, at exit).
void ResetMouseKit();

// Sets the mouse up as the program start does; call it again after another program has had the
// terminal (after RunProgramCommand), since the marker files may have come or gone meanwhile.
// Resets the kit (ResetMouseKit; the keep-screen request is used as it stands) and decides afresh:
// CURSOR_KIT is false when the kit reports no mouse or a file "NOAKA" exists, else true; CURSOR_ARROW is false
// when a file "NOAKAM" exists, else 1. When CURSOR_KIT is true and SwitchFloatingPointerOn succeeds,
// the kit's floating-arrow request takes CURSOR_ARROW and the four check-box and radio marks become
// the floating cursor's (kFloating...). Otherwise the floating cursor is off (a floating cursor
// still on is switched off) and the marks are the plain "( )", "(" + 7 + ")",
// "[ ]" and "[X]".
void SetUpMouse();

}  // namespace framework
