/*
 * Starts a program in a detached tmux server of the object's own and drives it from outside: keys,
 * pastes and mouse reports go in as tmux commands, and the screen comes back as captured text. The
 * constructor writes a config and launches a wrapper shell; that shell leaves the terminal
 * settings and exit status as files in the scratch folder, which the later queries read. Each tmux
 * command is a separate short process started by Run, so the methods share the socket path and
 * folder rather than an open connection. The program works at its own pace, so a test sends input
 * and then polls with one of the waiting methods before it reads the screen.
 */
#include "tests/support/tmux_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

using std::chrono::milliseconds;

// The variables that tie a process to a tmux server it runs in; ours is another.
bool IsTmuxOwnVariable(const std::string& entry) {
  // rfind from position 0 can only match at the very start, which makes this a prefix test. The
  // "=" belongs to the prefix, so TMUX_TMPDIR, for one, does not match.
  return entry.rfind("TMUX=", 0) == 0 || entry.rfind("TMUX_PANE=", 0) == 0;
}

// tmux by its full path, found on this process's search path ("" when it is not installed).
std::string TmuxProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in a search path means the current folder, as in a shell: "/bin::/usr/bin"
    // looks in /bin, then ".", then /usr/bin.
    std::string candidate = (folder.empty() ? "." : folder) + "/tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs argv without a shell and returns what it wrote on standard output, and on standard error
// too when with_errors (else that goes to /dev/null).
std::string Run(const std::vector<std::string>& argv, int* status, bool with_errors = false) {
  // The status stays -1 unless the child starts and exits by itself, so a failed pipe, a failed
  // spawn and a death by signal all read as -1.
  if (status) *status = -1;
  int pipe_ends[2];
  // With O_CLOEXEC the child loses both original pipe ends when it starts its program and keeps
  // only the copies made on 1 and 2, as dup2 clears that flag on the copy.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  if (with_errors) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }

  // tmux reads and writes UTF-8 only when its own locale says so.
  std::vector<std::string> environment;
  // An inherited LC_ALL is left out before ours is added, since with two entries of one name it is
  // open which one a program sees.
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0 && !IsTmuxOwnVariable(*entry)) {
      environment.emplace_back(*entry);
    }
  }
  environment.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> env_pointers;
  for (std::string& entry : environment) env_pointers.push_back(entry.data());
  env_pointers.push_back(nullptr);

  // posix_spawn wants writable char pointers ending in a null. They point into copy, which must
  // stay alive and unchanged until the spawn is done.
  std::vector<std::string> copy = argv;
  std::vector<char*> arg_pointers;
  for (std::string& argument : copy) arg_pointers.push_back(argument.data());
  arg_pointers.push_back(nullptr);

  pid_t child = 0;
  int spawn_error = posix_spawn(&child, arg_pointers[0], &actions, nullptr, arg_pointers.data(),
                                env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our own writing end must go before the loop below: while it is open, read would wait for more
  // instead of reporting the end of the output.
  close(pipe_ends[1]);
  std::string output;
  if (spawn_error == 0) {
    char buffer[4096];
    ssize_t count;
    // The output is read to its end before the wait. The other way round, a child that fills the
    // pipe would block on writing while we block on its exit.
    while ((count = read(pipe_ends[0], buffer, sizeof buffer)) != 0) {
      if (count < 0) {
        if (errno == EINTR) continue;
        break;
      }
      output.append(buffer, static_cast<size_t>(count));
    }
  } else if (with_errors) {
    // Only a caller that asked for errors gets the reason for a failed spawn as text; the others
    // see an empty string and the status -1.
    output = argv[0] + ": " + std::strerror(spawn_error);
  }
  close(pipe_ends[0]);
  int wait_status = -1;
  if (spawn_error == 0) {
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  if (status && spawn_error == 0 && WIFEXITED(wait_status)) *status = WEXITSTATUS(wait_status);
  return output;
}

// Takes line breaks and spaces off the end only; blanks at the front stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Empty lines in the middle are kept, so entry i is screen row i + 1. The line break that ends the
// text adds no further entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Bytes of a UTF-8 character, told from its first byte: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
// A stray continuation byte (0x80 to 0xBF) counts as 1, so the result is at least 1 and loops that
// step by it move on.
size_t CharacterLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Splits UTF-8 text into characters, so columns count like terminal cells.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    size_t length = CharacterLength(static_cast<unsigned char>(text[i]));
    // substr stops at the end of the text, so a character cut off there comes out short rather
    // than reading past it.
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The parent process id from /proc/PID/stat (the field after the command name in brackets).
pid_t ParentOf(pid_t pid) {
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name may itself hold brackets and spaces, so the last bracket counts: "12 (a) b) S
  // 77" leaves " S 77", state S and parent 77.
  size_t close_bracket = stat.rfind(')');
  if (close_bracket == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close_bracket + 1));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  // A zombie has ended and only waits to be collected, so it gets no parent here and ProgramPid
  // passes it over. A process that is already gone gives 0 as well, through the empty stat text.
  return state == "Z" ? 0 : parent;
}

// Applies the parameters of one SGR sequence ("1;37;44") to a style.
void ApplySgr(const std::string& parameters, CellStyle& style) {
  // An empty parameter stands for 0. "1;37;44" becomes 1, 37, 44: bold on, foreground 7,
  // background 4. Codes not handled below leave the style as it is.
  std::vector<int> codes;
  std::istringstream in(parameters);
  std::string part;
  while (std::getline(in, part, ';')) codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  // A sequence with no parameters at all is a reset, the same as 0.
  if (codes.empty()) codes.push_back(0);
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) {
      style = CellStyle{};
    } else if (code == 1) {
      style.bold = true;
    } else if (code == 22) {
      style.bold = false;
    } else if (code == 7) {
      style.reverse = true;
    } else if (code == 27) {
      style.reverse = false;
    } else if (code >= 30 && code <= 37) {
      style.foreground = code - 30;
    } else if (code == 39) {
      style.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      style.background = code - 40;
    } else if (code == 49) {
      style.background = -1;
    } else if (code >= 90 && code <= 97) {
      // The bright colours follow the eight plain ones: 90 becomes 8 and 97 becomes 15.
      style.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      style.background = code - 100 + 8;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? style.foreground : style.background) = codes[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be read as codes of their
      // own: in "38;5;1" the 1 is a colour, not bold.
      i += 2;
    }
  }
}

// An xterm SGR mouse report: code 0 left, 2 right, +32 while moving; press or release.
std::string MouseReport(int code, int row, int column, bool release = false) {
  // The column goes before the row, the reverse of this function's arguments: code 0 at row 5,
  // column 10 gives ESC[<0;10;5M, and a final m for the release.
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + (release ? "m" : "M");
}

// The wrapper the program runs under: $1 the notes folder, $2 this process, $3 tmux, $4 the
// socket, then the program. It notes the terminal settings and the exit status around the
// program (the status through a rename, so it is never read half written), then keeps the pane
// alive (tmux hides the cursor of a dead pane, and the modes are to be read). A watcher, detached
// from the wrapper so it is not taken for the program, ends the server when this process is
// gone, so a test that dies leaves nothing running.
constexpr const char* kWrapper =
    "notes=$1; owner=$2; tmux=$3; socket=$4; shift 4; "
    "( ( while kill -0 \"$owner\" 2>/dev/null; do sleep 1; done; "
    "\"$tmux\" -S \"$socket\" kill-server ) </dev/null >/dev/null 2>&1 & ); "
    "stty -g > \"$notes/stty-before\" 2>/dev/null; \"$@\"; status=$?; "
    "stty -g > \"$notes/stty-after\" 2>/dev/null; "
    "echo $status > \"$notes/exit-status.new\"; "
    "mv \"$notes/exit-status.new\" \"$notes/exit-status\"; exec sleep 3600";

}  // namespace

std::map<std::string, std::string> InheritedEnvironment() {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    // The name ends at the first "=", so "A=b=c" gives A the value "b=c". An entry without any "="
    // is skipped.
    if (equals == std::string::npos || IsTmuxOwnVariable(text)) continue;
    environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return environment;
}

// Failure does not throw: started_ stays false and start_error_ says why. socket_ is built from
// folder_, so folder_ has to be declared before it in the class.
TmuxTerminal::TmuxTerminal(const TerminalLaunch& launch)
    : tmux_(TmuxProgram()), socket_(folder_.File("socket")), columns_(launch.columns) {
  if (tmux_.empty()) {
    start_error_ = "tmux is not installed; it is needed to run a program in a real terminal";
    return;
  }
  if (launch.command.empty()) {
    start_error_ = "no program to start";
    return;
  }
  std::string config = folder_.File("tmux.conf");
  {
    std::ofstream out(config);
    // Without a status line the program gets every row asked for, and with no escape time tmux
    // passes a lone Escape on at once instead of waiting to see whether a longer key follows.
    out << "set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n"
           "set -g history-limit 0\n";
    // As a user sets tmux up for modified keys (Ctrl-Enter) to reach the programs.
    if (launch.extended_keys) out << "set -s extended-keys on\n";
  }
  std::string working_folder = launch.working_folder.empty()
                                   ? std::filesystem::current_path().string()
                                   : launch.working_folder;
  // tmux would start the program in another folder instead.
  if (!std::filesystem::is_directory(working_folder)) {
    start_error_ = "there is no folder " + working_folder + " to start the program in";
    return;
  }
  // The private socket and config keep this server apart from a tmux the user runs. "env -i"
  // empties the environment, so the shell starts with just the variables of the launch, added
  // next.
  std::vector<std::string> argv = {tmux_,         "-u",
                                   "-S",          socket_,
                                   "-f",          config,
                                   "new-session", "-d",
                                   "-x",          std::to_string(launch.columns),
                                   "-y",          std::to_string(launch.rows),
                                   "-c",          working_folder,
                                   "env",         "-i"};
  for (const auto& [name, value] : launch.environment) argv.push_back(name + "=" + value);
  // After "-c script" the shell takes the next word as $0, hence the extra "sh"; the folder then
  // becomes $1, as kWrapper expects. The order of these four must match the wrapper's first line.
  argv.insert(argv.end(), {"/bin/sh", "-c", kWrapper, "sh", folder_.path(),
                           std::to_string(getpid()), tmux_, socket_});
  argv.insert(argv.end(), launch.command.begin(), launch.command.end());
  int status = -1;
  std::string output = Run(argv, &status, true);
  // new-session -d returns once the session exists, so this says that tmux took the command, not
  // that the program itself could run; that shows later in its exit status.
  started_ = status == 0;
  if (!started_) start_error_ = "tmux did not start the program: " + Trimmed(output);
}

TmuxTerminal::~TmuxTerminal() {
  // This body runs before the members are destroyed, so the server is told to stop while its
  // socket and folder still exist.
  if (started_) Tmux({"kill-server"});
}

std::string TmuxTerminal::Tmux(const std::vector<std::string>& arguments, int* status) const {
  std::vector<std::string> argv = {tmux_, "-u", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv, status);
}

// tmux looks each word up as a key name, so "Enter" presses that key; a word it does not know is
// typed as characters.
void TmuxTerminal::Keys(const std::vector<std::string>& names) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  Tmux(arguments);
}

// With -l nothing is looked up: "Enter" arrives as five letters.
void TmuxTerminal::Bytes(const std::string& bytes) const {
  Tmux({"send-keys", "-t", "0", "-l", bytes});
}

void TmuxTerminal::RawBytes(const std::string& bytes) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "0", "-H"};
  // Unsigned matters here: a negative char for 0xE9 would print as ffffffe9 and be cut to "ff" by
  // the three-byte buffer.
  for (unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  Tmux(arguments);
}

void TmuxTerminal::Paste(const std::string& text) const {
  Tmux({"set-buffer", "-b", "test-paste", "--", text});
  // -p puts the paste brackets around the text if the program has asked for them, and -d drops the
  // buffer afterwards.
  Tmux({"paste-buffer", "-p", "-d", "-b", "test-paste", "-t", "0"});
}

void TmuxTerminal::Click(int row, int column, Button button) const {
  int code = button == Button::Left ? 0 : 2;
  Bytes(MouseReport(code, row, column));
  Bytes(MouseReport(code, row, column, true));
}

void TmuxTerminal::DoubleClick(int row, int column) const {
  // Both clicks in one write: however busy the machine, they reach the program well inside the
  // double-click time (two tmux calls could be further apart than that).
  std::string click = MouseReport(0, row, column) + MouseReport(0, row, column, true);
  Bytes(click + click);
}

void TmuxTerminal::Drag(int from_row, int to_row, int column) const {
  Bytes(MouseReport(0, from_row, column));
  int step = to_row > from_row ? 1 : -1;
  // The end is one step past to_row so that to_row gets a report too: from 5 to 3 the moves are 4
  // and 3, then the release at 3. With equal rows the loop does not run, leaving a press and a
  // release.
  for (int row = from_row + step; row != to_row + step; row += step) {
    std::this_thread::sleep_for(milliseconds(30));
    Bytes(MouseReport(32, row, column));
  }
  std::this_thread::sleep_for(milliseconds(30));
  Bytes(MouseReport(0, to_row, column, true));
}

// 35 is 32 for moving plus 3 for no button held.
void TmuxTerminal::MoveMouse(int row, int column) const { Bytes(MouseReport(35, row, column)); }

void TmuxTerminal::RecordOutput(const std::string& path) const {
  // pipe-pane hands its command to a shell, so the path must be one quoted word; a quote inside it
  // closes the word, adds an escaped quote and opens it again. The closing quote comes with the
  // command below.
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  Tmux({"pipe-pane", "-o", "-t", "0", "cat >> " + quoted + "'"});
}

void TmuxTerminal::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// No value means tmux could not capture, for instance because its server is gone, which differs
// from an empty screen.
std::optional<std::string> TmuxTerminal::Capture(bool with_escapes) const {
  int status = -1;
  std::string screen = with_escapes ? Tmux({"capture-pane", "-p", "-e", "-t", "0"}, &status)
                                    : Tmux({"capture-pane", "-p", "-t", "0"}, &status);
  if (status != 0) return std::nullopt;
  return screen;
}

// The capture drops blanks at a row's end, so they are put back up to the launch width, counted in
// characters and not bytes. A row outside the screen comes back as blanks.
std::string TmuxTerminal::Row(int row) const {
  std::vector<std::string> lines = Lines(Screen());
  std::string line = row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
  int width = static_cast<int>(Characters(line).size());
  if (width < columns_) line.append(static_cast<size_t>(columns_ - width), ' ');
  return line;
}

std::string TmuxTerminal::RowWithEscapes(int row) const {
  std::vector<std::string> lines = Lines(ScreenWithEscapes());
  return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
}

std::string TmuxTerminal::TextAt(int row, int column, int width) const {
  std::vector<std::string> characters = Characters(Row(row));
  std::string text;
  // Columns count from 1: column 3 with width 2 takes characters 2 and 3 of the vector. Whatever
  // lies left of the row or past its end is left out, so the result can be shorter than width.
  for (int i = column - 1; i < column - 1 + width && i < static_cast<int>(characters.size()); ++i) {
    if (i >= 0) text += characters[static_cast<size_t>(i)];
  }
  return text;
}

CellStyle TmuxTerminal::StyleAt(int row, int column) const {
  // With the blanks at a row's end that were written: a blank drawn in colours (the block mouse
  // pointer) is a cell like any other.
  std::vector<std::string> lines = Lines(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "0"}));
  CellStyle style;
  // tmux starts every captured line afresh from the default style only at the first line;
  // later lines carry on with the style in force, so walk from the top.
  for (int index = 0; index < static_cast<int>(lines.size()) && index < row; ++index) {
    const std::string& line = lines[static_cast<size_t>(index)];
    int cell = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        // An escape sequence runs up to its closing letter and takes no cell. For ESC[1;37m the
        // part handed to ApplySgr is "1;37"; sequences with another letter are skipped.
        size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), style);
        i = end + 1;
        continue;
      }
      if (line[i] == '\x0e' || line[i] == '\x0f') {  // line-drawing set on and off
        ++i;
        continue;
      }
      ++cell;
      // The sequences before this character have been applied by now, so style is what the cell
      // was drawn in.
      if (index == row - 1 && cell == column) return style;
      i += CharacterLength(static_cast<unsigned char>(line[i]));
    }
  }
  // Reached when the row has fewer cells than column; the result is then the style in force where
  // the walk ended.
  return style;
}

bool TmuxTerminal::Locate(const std::string& text, int& row, int& column, int first_row) const {
  std::vector<std::string> lines = Lines(Screen());
  for (int index = first_row - 1; index < static_cast<int>(lines.size()); ++index) {
    if (index < 0) continue;
    // find gives a byte offset, so the column comes from the characters before it: in "é Ok" the
    // match is at byte 3, but two characters precede it, which makes column 3. row and column are
    // left alone when nothing matches.
    size_t at = lines[static_cast<size_t>(index)].find(text);
    if (at == std::string::npos) continue;
    row = index + 1;
    column =
        static_cast<int>(Characters(lines[static_cast<size_t>(index)].substr(0, at)).size()) + 1;
    return true;
  }
  return false;
}

bool TmuxTerminal::ClickOn(const std::string& text, int first_row) const {
  int row = 0, column = 0;
  // The wait leaves the place of the match in row and column. If it runs out, nothing is clicked.
  if (!WaitUntil([&] { return Locate(text, row, column, first_row); })) return false;
  Click(row, column);
  return true;
}

bool TmuxTerminal::WaitUntil(const std::function<bool()>& condition, milliseconds patience) {
  auto end = std::chrono::steady_clock::now() + patience;
  while (true) {
    // The condition comes before the clock, so it is tried at least once even with no patience,
    // and once more after the last sleep. A slow condition is not interrupted and can overrun the
    // limit.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(25));
  }
}

bool TmuxTerminal::WaitFor(const std::string& text, milliseconds patience) const {
  return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, patience);
}

bool TmuxTerminal::WaitForGone(const std::string& text, milliseconds patience) const {
  // This is true at once if the text has not appeared yet, so wait for it to show before waiting
  // for it to go.
  return WaitUntil([&] { return Screen().find(text) == std::string::npos; }, patience);
}

bool TmuxTerminal::WaitForTextAt(int row, int column, const std::string& text,
                                 milliseconds patience) const {
  // The width is counted in characters, as TextAt does; a byte count would take in too many cells
  // for accented text.
  const int width = static_cast<int>(Characters(text).size());
  return WaitUntil([&] { return TextAt(row, column, width) == text; }, patience);
}

std::string TmuxTerminal::PaneFormat(const std::string& format) const {
  return Trimmed(Tmux({"display-message", "-p", "-t", "0", format}));
}

// The wrapper renames this file into place after the program returns, so its presence also means
// that the status in it is complete.
bool TmuxTerminal::ProgramEnded() const { return folder_.Exists("exit-status"); }

bool TmuxTerminal::WaitForProgramEnd(milliseconds patience) const {
  return WaitUntil([&] { return ProgramEnded(); }, patience);
}

std::optional<int> TmuxTerminal::ExitStatus() const {
  std::string text = Trimmed(folder_.Read("exit-status"));
  // No file yet reads as empty text, which keeps "still running" apart from an exit status of 0.
  if (text.empty()) return std::nullopt;
  return std::atoi(text.c_str());
}

std::string TmuxTerminal::TerminalSettingsBefore() const {
  return Trimmed(folder_.Read("stty-before"));
}

std::string TmuxTerminal::TerminalSettingsAfter() const {
  // The wrapper writes these settings before the exit status, so they are there once
  // WaitForProgramEnd has returned true. Before that the text may be empty.
  return Trimmed(folder_.Read("stty-after"));
}

pid_t TmuxTerminal::WrapperPid() const {
  // env and the shell replace one another in the same process, so the pane's process is the
  // wrapper. An answer without a number becomes 0.
  return static_cast<pid_t>(std::atoi(PaneFormat("#{pane_pid}").c_str()));
}

pid_t TmuxTerminal::ProgramPid() const {
  pid_t wrapper = WrapperPid();
  if (wrapper <= 0) return 0;
  std::error_code error;
  // The program is found as a live child of the wrapper. With the error code, a /proc that cannot
  // be opened gives an empty walk, and so 0, instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
    if (ParentOf(pid) == wrapper) return pid;
  }
  return 0;
}

bool TmuxTerminal::Signal(int signal_number) const {
  pid_t pid = ProgramPid();
  // The check on pid matters: kill with 0 would signal the test's own process group.
  return pid > 0 && kill(pid, signal_number) == 0;
}

// Closing the pane takes the terminal away from the program, as when a user closes the window.
void TmuxTerminal::HangUp() const { Tmux({"kill-pane", "-t", "0"}); }

std::string TmuxTerminal::Describe() const { return "The screen was:\n" + Screen(); }

}  // namespace test_support
