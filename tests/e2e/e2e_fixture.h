// The fixture of the end-to-end cases: every case gets a fresh folder to work in (the programs'
// working directory, where their data and marker files go), a folder of stand-in commands put
// first on the search path, and helpers to start the built programs in a real terminal, seed
// records through the record-file tool and read them back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tmux_terminal.h"

namespace e2e {

using std::chrono::milliseconds;
using test_support::CellStyle;
using test_support::TmuxTerminal;

// Ctrl-Enter as terminals send it (Ctrl-J), by its tmux key name.
inline constexpr const char* kCtrlEnter = "C-j";

// The day number of a date: day 4 is 1 January 1801.
long DayNumber(int year, int month, int day);
// Today's date on this machine, as year, month and day.
void Today(int& year, int& month, int& day);

// The whole content of a file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);

// One tape for seeding TAPES.
struct Tape {
  long date = 0;
  std::string time, speaker, title, category, set_number, set_total;
};

struct StartOptions {
  std::map<std::string, std::string> environment;  // added to or replacing the defaults
  int columns = 80;
  int rows = 25;
  bool mouse_check_seen = true;  // leave a CHECKAKA marker first, so the check is not shown
  std::string folder;            // another working folder than the case's own (a second station)
  bool extended_keys = false;    // tmux passes modified keys on, as Ctrl-Enter needs there
  // Run as a foreground job of its own, as from a shell with job control (a stop signal stops it).
  bool foreground_job = false;
  // Between the terminal and the program, a slow link from this seed (tests/support/slow_link.h)
  // cuts what the terminal sends into late pieces; 0 for none.
  unsigned slow_link_seed = 0;
};

class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd();

  const std::string& work() const { return work_; }
  std::string WorkFile(const std::string& name) const { return work_ + "/" + name; }
  bool Exists(const std::string& name) const;
  const std::string& stand_ins() const { return stand_ins_; }
  const std::string& scratch() const { return root_; }

  // Starts a built program (by its file name in the build's program folder).
  std::unique_ptr<TmuxTerminal> Start(const std::string& program, const StartOptions& options);
  // Starts the program at a path (an installed copy).
  std::unique_ptr<TmuxTerminal> StartAt(const std::string& path, const StartOptions& options);
  // Starts Sermora and waits for its main screen (unless the mouse check is to be shown).
  std::unique_ptr<TmuxTerminal> StartSermora(StartOptions options = {});
  std::unique_ptr<TmuxTerminal> StartDeckrun(StartOptions options = {});
  static bool ProgramBuilt(const std::string& program);

  // Lets Sermora create its empty files once, then adds records through the record-file tool.
  void CreateSermoraFiles();
  void SeedTapes(const std::vector<Tape>& tapes);
  void SeedCategories(const std::vector<std::string>& names);
  void SeedChurchName(const std::string& name);
  // The records of a data file as CSV (header first), in the order of a key or of the file.
  std::string Export(const std::string& data_file, const std::string& key = "") const;
  // The CSV rows without the header.
  std::vector<std::string> ExportRows(const std::string& data_file,
                                      const std::string& key = "") const;

  // Adds the rows of a CSV text (header of field names first) to a data file of the work folder.
  void Import(const std::string& data_file, const std::string& csv);

  // A stand-in command in the folder that comes first on the search path.
  void AddStandIn(const std::string& name, const std::string& shell_script);

 private:
  test_support::ScratchFolder folder_{"e2e"};
  std::string root_ = folder_.path();
  std::string work_;
  std::string stand_ins_;
};

// One prompt of a form and what the user types at it ("" leaves the field as it is).
struct PromptAnswer {
  std::string prompt;
  std::string text;
};
// Answers a form's prompts in turn: waits for each prompt, types its answer and presses Enter.
// False, with the failure and the screen added, at the first prompt that does not show.
bool AnswerPrompts(const TmuxTerminal& session, const std::vector<PromptAnswer>& answers);

// Checks that the program ended and gave the terminal back as it found it: the shell's
// settings, the normal screen, no mouse reporting, the keypad in normal mode, a visible cursor.
void ExpectTerminalRestored(const TmuxTerminal& session);

}  // namespace e2e
