// The built program in a real terminal emulation (a private tmux server), as a volunteer uses
// it: started alone and through the DECKRUN launcher Sermora runs, a report defined and printed
// with a stand-in runtime on the search path that records what it was given.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "deckrun_folder.h"

namespace deckrun {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kPatience{15000};

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

// One program in a tmux pane of 80 by 25 on a server of its own.
class Terminal {
 public:
  Terminal(const std::string& folder, const std::string& command)
      : socket_("deckrun-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count_)),
        folder_(folder) {
    std::string wrapped = "cd " + Quote(folder) + " && " + command + "; echo $? > " +
                          Quote(folder + "/EXIT.STATUS") + "; sleep 600";
    started_ = std::system((Tmux() + " new-session -d -x 80 -y 25 " + Quote(wrapped)).c_str()) == 0;
  }
  ~Terminal() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  bool started() const { return started_; }
  void Keys(const std::string& names) const {
    std::system((Tmux() + " send-keys " + names).c_str());
    std::this_thread::sleep_for(milliseconds(150));
  }
  void Type(const std::string& text) const {
    std::system((Tmux() + " send-keys -l " + Quote(text)).c_str());
    std::this_thread::sleep_for(milliseconds(150));
  }
  std::string Screen() const { return Output(Tmux() + " capture-pane -p"); }
  bool WaitFor(const std::string& text) const {
    return Until([&] { return Screen().find(text) != std::string::npos; });
  }
  bool WaitForFile(const std::string& name) const {
    return Until([&] { return fs::exists(folder_ + "/" + name); });
  }
  // The program's exit status once it has ended, -1 when it did not end in time.
  int ExitStatus() const {
    if (!WaitForFile("EXIT.STATUS")) return -1;
    std::this_thread::sleep_for(milliseconds(100));
    std::ifstream in(folder_ + "/EXIT.STATUS");
    int status = -1;
    in >> status;
    return status;
  }

 private:
  static bool Until(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return condition();
  }
  std::string Tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }

  static inline int count_ = 0;
  std::string socket_;
  std::string folder_;
  bool started_ = false;
};

class DeckrunEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTmux()) << "no tmux; it is needed to run Deckrun on a real terminal";
    bin = folder.File("bin");
    data = folder.File("data");
    fs::create_directories(bin);
    fs::create_directories(data);
    for (const char* name : {"deckrung", "DECKRUNG.HLP", "DECKRUN"}) {
      if (!fs::exists(fs::path(DECKRUN_BIN_DIR) / name)) GTEST_SKIP() << name << " not built";
      fs::copy_file(fs::path(DECKRUN_BIN_DIR) / name, fs::path(bin) / name);
    }
    std::ofstream(bin + "/RRUN") << "#!/bin/sh\n"
                                    "echo \"args: $*\" >> RRUN.LOG\n"
                                    "cat RWARF.ARF >> RRUN.LOG\n"
                                    "printf '\\033[H\\033[2Jthe report runs\\n'\n"
                                    "sleep 1\n";
    fs::permissions(bin + "/RRUN", fs::perms::owner_all);
  }

  std::string Environment() const {
    return "env -i HOME=" + Quote(data) +
           " TERM=xterm-256color LANG=C.UTF-8 PATH=" + Quote(bin + ":/usr/bin:/bin") + " ";
  }
  std::string Log() const {
    std::ifstream in(data + "/RRUN.LOG", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  testing::DeckrunFolder folder;
  std::string bin, data;
};

TEST_F(DeckrunEndToEnd, DefineAndPrintAReportThenQuit) {
  Terminal terminal(data, Environment() + Quote(bin + "/deckrung"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor("Press INS to add")) << terminal.Screen();
  terminal.Keys("IC");
  ASSERT_TRUE(terminal.WaitFor("Report will be Added")) << terminal.Screen();
  terminal.Type("Monthly Giving");
  terminal.Keys("Enter");
  terminal.Type("GIVING.RPT");
  terminal.Keys("Enter");
  terminal.Keys("L Right Enter");  // LPT2
  terminal.Keys("P Enter");        // PAR: straight on to the date range
  terminal.Keys("N Enter");        // no range: the form is complete
  ASSERT_TRUE(terminal.WaitFor("Monthly Giving")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("Report Menu")) << terminal.Screen();
  terminal.Keys("M-p");
  ASSERT_TRUE(terminal.WaitFor("Print to Device:")) << terminal.Screen();
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForFile("RRUN.LOG"));
  // After the run the table is drawn again with the report on it.
  ASSERT_TRUE(terminal.WaitFor("Report Menu")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Monthly Giving"), std::string::npos) << terminal.Screen();
  EXPECT_EQ(Log(), "args: A=RWARF.ARF\nR=GIVING.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT2\r\n");
  terminal.Keys("Escape");
  EXPECT_EQ(terminal.ExitStatus(), 0) << terminal.Screen();
}

TEST_F(DeckrunEndToEnd, StartedThroughTheLauncherAsSermoraStartsIt) {
  // Sermora hands "DECKRUN" to the command interpreter with the programs' folder on the path.
  Terminal terminal(data, Environment() + "sh -c DECKRUN");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor("Deckrun 1.0")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("Press INS to add")) << terminal.Screen();
  terminal.Keys("Escape");
  EXPECT_EQ(terminal.ExitStatus(), 0) << terminal.Screen();
  EXPECT_TRUE(fs::exists(data + "/RWSETUP.DAT"));
}

}  // namespace
}  // namespace deckrun
