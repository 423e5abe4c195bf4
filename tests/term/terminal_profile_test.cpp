#include "platform/term/ncurses/terminal_profile.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/input/keycodes.h"

namespace term {
namespace {

TEST(TerminalProfile, EscapeDelayFromTheEnvironment) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {
      {nullptr, 75}, {"", 75},   {"25", 25},   {"0", 0},    {"10000", 10000},
      {"10001", 75}, {"-5", 75}, {"12ms", 75}, {"abc", 75}, {"99999999999999", 75}};
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeDelayMs(c.value), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(TerminalProfile, WhichTerminalsReportTheMouse) {
  struct Case {
    const char* term;
    bool has_mouse_capability;
    bool expected;
  };
  const Case cases[] = {
      {"xterm-256color", false, true},   {"screen", true, true}, {"tmux-256color", true, true},
      {"rxvt-unicode", false, true},     {"linux", true, false}, {"linux-16color", true, false},
      {"vt100", false, false},           {"dumb", true, false},  {"", true, false},
      {"some-new-emulator", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalReportsMouse(c.term, c.has_mouse_capability), c.expected) << c.term;
  }
}

TEST(TerminalProfile, DecoderLearnsTheTerminalsKeyStrings) {
  std::map<std::string, std::string> linux_console = {{"kbs", "\x7f"},
                                                      {"kcbt", "\x1b\t"},
                                                      {"kf1", "\x1b[[A"},
                                                      {"khome", "\x1b[1~"},
                                                      {"kmous", "\x1b[M"}};
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto it = linux_console.find(name);
    if (it == linux_console.end()) return std::nullopt;
    return it->second;
  };
  DecoderOptions options = DecoderOptionsFor(lookup, true);
  EXPECT_FALSE(options.ctrl_h_is_backspace);
  EXPECT_TRUE(options.utf8);
  InputDecoder decoder(options);
  std::vector<InputEvent> events;
  decoder.Decode("\x1b\t\x1b[[A\x1b[1~", true, events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, key::ShiftTab);
  EXPECT_EQ(events[1].key, key::F(1));
  EXPECT_EQ(events[2].key, key::Home);
  for (const KeySequence& sequence : options.terminal_keys) {
    EXPECT_NE(sequence.bytes, "\x1b[M") << "the mouse prefix is no key";
  }

  linux_console["kbs"] = "\b";
  EXPECT_TRUE(DecoderOptionsFor(lookup, false).ctrl_h_is_backspace);
}

TEST(TerminalProfile, TooSmallMessageFitsTheWindow) {
  std::vector<std::string> lines = TooSmallMessage(60, 20);
  ASSERT_FALSE(lines.empty());
  bool names_size = false;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 60u) << line;
    names_size |= line.find("60 columns and 20 rows") != std::string::npos;
  }
  EXPECT_TRUE(names_size);
  for (const std::string& line : TooSmallMessage(10, 3)) EXPECT_LE(line.size(), 10u);
}

TEST(TerminalProfile, LinuxConsoleByName) {
  EXPECT_TRUE(IsLinuxConsole("linux"));
  EXPECT_TRUE(IsLinuxConsole("linux-16color"));
  EXPECT_FALSE(IsLinuxConsole("linuxterm"));
  EXPECT_FALSE(IsLinuxConsole("xterm"));
}

}  // namespace
}  // namespace term
