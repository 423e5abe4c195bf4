/*
 * Builds shell command lines that run tmux on a socket of the session's own and reads the answers
 * from their output. The constructor writes a configuration and starts the server with it; the
 * key, screen and resize calls then go through Tmux, which names the same socket, and the
 * destructor stops that server. Tmux drops the error text, so a failed command tends to show as
 * empty output.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace term_test {
namespace {

// Together with the process id this gives each session its own socket and configuration file, also
// when test programs run side by side.
int g_sessions = 0;

}  // namespace

TmuxSession::TmuxSession(const std::string& shell_command, int columns, int rows,
                         const std::string& extra_config) {
  std::string name = "term-test-" + std::to_string(getpid()) + "-" + std::to_string(++g_sessions);
  socket_ = name;
  config_ = (std::filesystem::temp_directory_path() / (name + ".conf")).string();
  {
    // The block closes the file, and so flushes it, before tmux reads it.
    std::ofstream config(config_);
    config << "set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n"
              "set -g default-terminal xterm-256color\n"
           << extra_config;
  }
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) return;
  // Quoted twice: the shell behind std::system removes the outer layer and the shell tmux starts
  // removes the inner one, leaving shell_command as one argument.
  std::string create = "-f " + ShellQuoted(config_) + " new-session -d -x " +
                       std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                       ShellQuoted("sh -c " + ShellQuoted(shell_command));
  std::string command = "tmux -L " + ShellQuoted(socket_) + " " + create + " 2>&1";
  started_ = std::system(command.c_str()) == 0;
}

TmuxSession::~TmuxSession() {
  if (std::system(("tmux -L " + ShellQuoted(socket_) + " kill-server > /dev/null 2>&1").c_str())) {
    // Nothing left to stop.
  }
  std::filesystem::remove(config_);
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return test_support::CommandOutput("tmux -L " + ShellQuoted(socket_) + " " + arguments +
                                     " 2>/dev/null");
}

void TmuxSession::Keys(const std::string& names) const { Tmux("send-keys -t 0 " + names); }

void TmuxSession::Literal(const std::string& bytes) const {
  Tmux("send-keys -t 0 -l " + ShellQuoted(bytes));
}

std::string TmuxSession::Screen(bool escapes) const {
  return Tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t 0");
}

std::string TmuxSession::Row(int row, bool escapes) const {
  std::istringstream lines(Screen(escapes));
  std::string line;
  // A row past the end gives the same empty string as a blank row.
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return "";
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string answer = Tmux("display-message -p -t 0 " + ShellQuoted(format));
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

void TmuxSession::Resize(int columns, int rows) const {
  Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::WaitFor(const std::string& text, int timeout_ms) const {
  return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, timeout_ms);
}

bool TmuxSession::WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tried before the deadline is looked at, so the condition runs at least once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ReadFile(const std::string& path) { return test_support::ReadWholeFile(path); }

}  // namespace term_test
