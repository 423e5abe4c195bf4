#include "platform/dos/command_wait.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace dos {
namespace {

using Clock = std::chrono::steady_clock;

sigset_t WaitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

bool HasHandlerOfItsOwn(int signal_number) {
  struct sigaction action {};
  if (sigaction(signal_number, nullptr, &action) != 0) return false;
  if ((action.sa_flags & SA_SIGINFO) != 0) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// True while a process of the group is alive (zombies, which nothing may reap soon where the
// system has no proper init, do not count).
bool GroupStillRuns(pid_t group) {
  if (kill(-group, 0) != 0) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // pid (name) state parent group ...: the name may hold blanks and parentheses.
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream rest(stat.substr(name_end + 1));
    char state = 0;
    long parent = 0, process_group = 0;
    if (!(rest >> state >> parent >> process_group)) continue;
    if (process_group == group && state != 'Z' && state != 'X') return true;
  }
  return static_cast<bool>(error);  // without /proc, kill() is all there is to go by
}

bool IsTermination(uint32_t signal_number) {
  return signal_number == SIGHUP || signal_number == SIGTERM;
}

// The wait itself: the child's state changes, the terminal and the signals that arrive.
class Wait {
 public:
  Wait(pid_t pid, int terminal, CommandSignalsHeld& held)
      : pid_(pid), terminal_(terminal), held_(held) {}

  CommandWaitOutcome Run(int signals) {
    for (;;) {
      if (std::optional<ChildExit> exit = Reaped()) {
        outcome_.exit = *exit;
        if (outcome_.ended_for != 0) EndWhatIsLeftOfTheGroup();
        return outcome_;
      }
      pollfd watched[2] = {{signals, POLLIN, 0}, {terminal_, 0, 0}};
      const nfds_t count = terminal_ >= 0 ? 2 : 1;
      int ready = poll(watched, count, TimeoutMs());
      if (ready < 0 && errno != EINTR) {
        outcome_.exit = WaitForChild(pid_);  // nothing left to watch with: wait plainly
        return outcome_;
      }
      if (kill_at_ && Clock::now() >= *kill_at_) {
        kill(-pid_, SIGKILL);  // it had its chance to end
        kill_at_.reset();
      }
      if (count == 2 && (watched[1].revents & (POLLHUP | POLLERR)) != 0) {
        terminal_ = -1;  // gone: watching it again would only wake at once
        PassOn(SIGHUP);
      }
      if ((watched[0].revents & POLLIN) != 0) TakeSignals(signals);
    }
  }

 private:
  // The child's end, once it has ended; a stopped child is continued.
  std::optional<ChildExit> Reaped() {
    for (;;) {
      int status = 0;
      pid_t changed = waitpid(pid_, &status, WNOHANG | WUNTRACED);
      if (changed == 0) return std::nullopt;
      if (changed == -1 && errno == EINTR) continue;
      if (changed == -1) {
        // Someone else reaped it (SIGCHLD ignored); its outcome is unknown.
        ChildExit unknown;
        unknown.started = true;
        return unknown;
      }
      if (WIFSTOPPED(status)) {
        // Ctrl-Z: there is no shell here to bring it back. Other stops are someone's intent.
        if (WSTOPSIG(status) == SIGTSTP) kill(-pid_, SIGCONT);
        continue;
      }
      return ExitFromStatus(status);
    }
  }

  // The shell ended with the hang-up, but a program under it may let hang-ups pass: it gets the
  // rest of the grace, then the group is killed, so nothing of it runs on without a terminal
  // (or reads the report files the next station writes).
  void EndWhatIsLeftOfTheGroup() {
    constexpr int kLookAgainMs = 50;
    while (GroupStillRuns(pid_)) {
      if (!kill_at_ || Clock::now() >= *kill_at_) {
        kill(-pid_, SIGKILL);
        return;
      }
      poll(nullptr, 0, kLookAgainMs);
    }
  }

  int TimeoutMs() const {
    if (!kill_at_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*kill_at_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  void TakeSignals(int signals) {
    signalfd_siginfo info{};
    while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (!IsTermination(info.ssi_signo)) continue;  // SIGCHLD: Reaped() looks next
      if (held_.taken_in == 0) held_.taken_in = static_cast<int>(info.ssi_signo);
      PassOn(static_cast<int>(info.ssi_signo));
    }
  }

  // The first hang-up or termination request goes to the whole group of the command (continued
  // in case it is stopped); the group is killed if the command has not ended after the grace.
  void PassOn(int signal_number) {
    if (outcome_.ended_for != 0) return;
    outcome_.ended_for = signal_number;
    kill(-pid_, signal_number);
    kill(-pid_, SIGCONT);
    kill_at_ = Clock::now() + std::chrono::milliseconds(kCommandEndGraceMs);
  }

  pid_t pid_;
  int terminal_;
  CommandSignalsHeld& held_;
  CommandWaitOutcome outcome_;
  std::optional<Clock::time_point> kill_at_;
};

}  // namespace

CommandSignalsHeld::CommandSignalsHeld() {
  sigset_t set = WaitSignals();
  sigprocmask(SIG_BLOCK, &set, &saved_mask_);
}

CommandSignalsHeld::~CommandSignalsHeld() {
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  if (taken_in != 0 && HasHandlerOfItsOwn(taken_in)) raise(taken_in);
}

TerminalForeground::TerminalForeground() {
  if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) fd_ = STDIN_FILENO;
}

TerminalForeground::~TerminalForeground() {
  if (fd_ < 0) return;
  // This program is in the background now: asking for the foreground back would stop it with
  // SIGTTOU unless that signal is held off.
  sigset_t stop_signal, saved;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stop_signal, &saved);
  tcsetpgrp(fd_, getpgrp());
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

CommandWaitOutcome WaitForCommand(pid_t pid, int terminal, CommandSignalsHeld& held) {
  sigset_t set = WaitSignals();
  int signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    CommandWaitOutcome plain;
    plain.exit = WaitForChild(pid);
    return plain;
  }
  CommandWaitOutcome outcome = Wait(pid, terminal, held).Run(signals);
  close(signals);
  return outcome;
}

}  // namespace dos
