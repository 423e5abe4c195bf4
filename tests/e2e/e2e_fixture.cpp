/*
 * Gives the end-to-end tests a work folder of their own under root_, runs the real programs there
 * in a tmux terminal, and checks what they leave behind. Data goes in as CSV through the recfile
 * tool's import and comes out through its export, so a test compares text rows rather than the
 * stored format. The sermora and deckrung start helpers go through Start to StartAt, which builds
 * the command and environment. Tests let the program create its empty data files and end before
 * they seed them.
 */
#include "e2e_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/shell_command.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Makes one CSV field: the quotes around it let commas stay inside, and an inner quote is doubled,
// so a"b becomes "a""b".
std::string Quoted(const std::string& field) {
  std::string text = "\"";
  for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

using test_support::CommandOutput;
using test_support::ShellQuoted;

}  // namespace

// Counts days from 28 December 1800 as day 0, the form in which dates appear in raw imports and
// exports. 1 January 1801 is 4 and 5 January 1993 is 70135.
long DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  sys_days date = std::chrono::year(year) / month / day;
  sys_days day_zero = std::chrono::year(1800) / 12 / 28;
  return static_cast<long>((date - day_zero).count());
}

void Today(int& year, int& month, int& day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so January 1993 arrives as 93 and 0.
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

std::string ReadFile(const std::string& path) { return test_support::ReadWholeFile(path); }

void WriteFile(const std::string& path, const std::string& content, bool executable) {
  {
    // Binary mode keeps "\r\n" as given, and the inner block closes the stream, so the content is
    // flushed before the mode changes or a caller starts a program that reads the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  if (executable) chmod(path.c_str(), 0755);
}

EndToEnd::EndToEnd() {
  work_ = root_ + "/work";
  stand_ins_ = root_ + "/bin";
  fs::create_directories(work_);
  fs::create_directories(stand_ins_);
}

bool EndToEnd::Exists(const std::string& name) const { return fs::exists(WorkFile(name)); }

bool EndToEnd::ProgramBuilt(const std::string& program) {
  return fs::exists(std::string(E2E_BIN_DIR) + "/" + program);
}

std::unique_ptr<TmuxTerminal> EndToEnd::Start(const std::string& program,
                                              const StartOptions& options) {
  return StartAt(std::string(E2E_BIN_DIR) + "/" + program, options);
}

std::unique_ptr<TmuxTerminal> EndToEnd::StartAt(const std::string& path,
                                                const StartOptions& options) {
  test_support::TerminalLaunch launch;
  launch.command = {path};
  if (options.slow_link_seed != 0) {
    // The relay takes the seed and then the program to run, so both go before the path. Seed 0
    // means no relay.
    launch.command.insert(launch.command.begin(),
                          {E2E_SLOW_RELAY, std::to_string(options.slow_link_seed)});
  }
  // Inserted last so that it comes first: with both options set the command is foreground job,
  // relay, seed, program.
  if (options.foreground_job) launch.command.insert(launch.command.begin(), E2E_FOREGROUND_JOB);
  launch.working_folder = options.folder.empty() ? work_ : options.folder;
  launch.columns = options.columns;
  launch.rows = options.rows;
  launch.extended_keys = options.extended_keys;
  launch.environment = {
      {"HOME", root_},
      {"PATH", stand_ins_ + ":/usr/local/bin:/usr/bin:/bin"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      // No print queue on a test machine: label tests say where the bytes go.
      {"PRN", root_ + "/printer-not-set"},
  };
  // The same time zone as the test's own, so both agree on today.
  if (const char* zone = std::getenv("TZ")) launch.environment["TZ"] = zone;
  // The test's own settings come last, so they replace a default such as PRN or add a variable
  // such as COMSPEC.
  for (const auto& [name, value] : options.environment) launch.environment[name] = value;
  auto session = std::make_unique<TmuxTerminal>(launch);
  // Notes the failure but still returns the session, so callers get a non-null pointer.
  if (!session->started()) ADD_FAILURE() << path << ": " << session->start_error();
  return session;
}

std::unique_ptr<TmuxTerminal> EndToEnd::StartSermora(StartOptions options) {
  std::string folder = options.folder.empty() ? work_ : options.folder;
  // The marker has to be in the program's folder before it starts. Without mouse_check_seen there
  // is no marker and no wait for the main screen, and the test deals with the first screen itself.
  if (options.mouse_check_seen) WriteFile(folder + "/CHECKAKA", "");
  auto session = Start("sermora", options);
  if (options.mouse_check_seen) {
    EXPECT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  }
  return session;
}

std::unique_ptr<TmuxTerminal> EndToEnd::StartDeckrun(StartOptions options) {
  auto session = Start("deckrung", options);
  // Waiting here keeps a test's first keys from being sent before the menu is drawn.
  EXPECT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  return session;
}

void EndToEnd::CreateSermoraFiles() {
  auto session = StartSermora();
  // The empty table offers Esc to leave.
  EXPECT_TRUE(session->WaitFor("Press ESC to exit")) << session->Describe();
  session->Key("Escape");
  // The program must have ended before Import writes to the files it had open.
  EXPECT_TRUE(session->WaitForProgramEnd()) << session->Describe();
}

// A failed ASSERT leaves only this function; a caller that must stop too has to check for the
// fatal failure. Each call overwrites the same import.csv.
void EndToEnd::Import(const std::string& data_file, const std::string& csv) {
  std::string csv_path = root_ + "/import.csv";
  WriteFile(csv_path, csv);
  // Starts as a failure, so a status that is never filled in does not pass for success.
  int status = -1;
  std::string output =
      // --force: a fixture may hold tapes the tape form would refuse (no category); --raw: the
      // tapes' dates are day numbers.
      CommandOutput(std::string(E2E_RECFILE) + " import --force --raw " +
                        ShellQuoted(WorkFile(data_file)) + " " + ShellQuoted(csv_path) + " 2>&1",
                    &status);
  ASSERT_EQ(status, 0) << "recfile import " << data_file << ": " << output;
}

void EndToEnd::SeedTapes(const std::vector<Tape>& tapes) {
  std::string csv = "DATE,TIME,SPEAKER,TITLE,CATEGORY,SETNO1,SETNO2\n";
  for (const Tape& tape : tapes) {
    csv += std::to_string(tape.date) + "," + Quoted(tape.time) + "," + Quoted(tape.speaker) + "," +
           Quoted(tape.title) + "," + Quoted(tape.category) + "," + Quoted(tape.set_number) + "," +
           Quoted(tape.set_total) + "\n";
  }
  Import("TAPES.DAT", csv);
}

void EndToEnd::SeedCategories(const std::vector<std::string>& names) {
  std::string csv = "CATEGORY\n";
  for (const std::string& name : names) csv += Quoted(name) + "\n";
  Import("CATEGORY.DAT", csv);
}

void EndToEnd::SeedChurchName(const std::string& name) {
  Import("NAME.DAT", "NAME\n" + Quoted(name) + "\n");
}

std::string EndToEnd::Export(const std::string& data_file, const std::string& key) const {
  // --raw: the tests compare dates as day numbers.
  std::string command =
      std::string(E2E_RECFILE) + " export --raw " + ShellQuoted(WorkFile(data_file));
  // With no key named, the order of the rows is left to recfile.
  if (!key.empty()) command += " --key " + ShellQuoted(key);
  int status = -1;
  // Error messages join the output so that a failed export shows its reason; the text is returned
  // even then.
  std::string output = CommandOutput(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << "recfile export " << data_file << ": " << output;
  return output;
}

// Drops the header line and any trailing carriage return. Rows are split at line ends, so a field
// holding a line break would come out as two rows.
std::vector<std::string> EndToEnd::ExportRows(const std::string& data_file,
                                              const std::string& key) const {
  std::vector<std::string> rows;
  std::istringstream in(Export(data_file, key));
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(line);
  }
  return rows;
}

// The script is found by its bare name because this folder is first on the PATH set in StartAt.
// Adding the same name again replaces it.
void EndToEnd::AddStandIn(const std::string& name, const std::string& shell_script) {
  WriteFile(stand_ins_ + "/" + name, "#!/bin/sh\n" + shell_script, true);
}

// Stops at the first prompt that does not appear, since later text would land in the wrong field.
// An empty answer presses Enter alone.
bool AnswerPrompts(const TmuxTerminal& session, const std::vector<PromptAnswer>& answers) {
  for (const PromptAnswer& answer : answers) {
    if (!session.WaitFor(answer.prompt)) {
      ADD_FAILURE() << "no \"" << answer.prompt << "\". " << session.Describe();
      return false;
    }
    if (!answer.text.empty()) session.Type(answer.text);
    session.Key("Enter");
  }
  return true;
}

void ExpectTerminalRestored(const TmuxTerminal& session) {
  // The settings and modes below mean something only once the program has ended, so a program
  // still running stops the checks here.
  ASSERT_TRUE(session.WaitForProgramEnd()) << "the program did not end. " << session.Describe();
  // Two empty readings would compare equal below and prove nothing.
  EXPECT_FALSE(session.TerminalSettingsBefore().empty());
  EXPECT_EQ(session.TerminalSettingsAfter(), session.TerminalSettingsBefore())
      << "the terminal's settings were not given back";
  EXPECT_EQ(session.PaneFormat("#{alternate_on}"), "0") << "still on the program's screen";
  EXPECT_EQ(session.PaneFormat("#{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}"), "000")
      << "mouse reporting left on";
  EXPECT_EQ(session.PaneFormat("#{mouse_sgr_flag}"), "0") << "SGR mouse mode left on";
  EXPECT_EQ(session.PaneFormat("#{keypad_flag}#{keypad_cursor_flag}"), "00")
      << "keypad left in application mode";
  EXPECT_EQ(session.PaneFormat("#{cursor_flag}"), "1") << "cursor left hidden";
}

}  // namespace e2e
