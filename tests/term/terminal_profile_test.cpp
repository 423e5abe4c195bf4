/*
 * Checks how environment values, a terminal's name and its description become settings for key
 * decoding, input modes, mouse use and the too-small notice. Most tests run a table of cases
 * through one function. Where a description is needed it is passed as a lookup, which takes a
 * capability name and returns its string or nullopt. The decoding tests follow the whole path: the
 * lookup goes into DecoderOptionsFor, the options into InputDecoder, and the events from Decode
 * are compared with key codes. The keypad test reads the machine's own descriptions and is skipped
 * when none of them loads.
 */
#include "platform/term/ncurses/terminal_profile.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/keys/keycodes.h"
#include "platform/term/ncurses/terminal_modes.h"
#include "platform/term/ncurses/terminfo_access.h"

namespace term {
namespace {

// A usable value is a whole decimal number from 0 to 10000; anything else gives the default, 75
// locally and 300 for a remote session.
TEST(TerminalProfile, EscapeDelayFromTheEnvironment) {
  struct Case {
    const char* value;
    int expected;
  };
  // 10000 is the last value taken and 10001 already falls back. The fourteen nines do not fit a
  // 32-bit int, so they must end in the default and not in a wrapped number. A number with a tail,
  // such as 12ms, is refused whole and not read as 12.
  const Case cases[] = {
      {nullptr, 75}, {"", 75},   {"25", 25},   {"0", 0},    {"10000", 10000},
      {"10001", 75}, {"-5", 75}, {"12ms", 75}, {"abc", 75}, {"99999999999999", 75}};
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeDelayMs(c.value), c.expected) << (c.value ? c.value : "(unset)");
  }
  // Over ssh the bytes of one key may come far apart: a longer wait, unless ESCDELAY says.
  EXPECT_EQ(EscapeDelayMs(nullptr, true), 300);
  // An unusable value falls back to the remote 300, not to 75, while a usable one wins even when
  // it is 0.
  EXPECT_EQ(EscapeDelayMs("junk", true), 300);
  EXPECT_EQ(EscapeDelayMs("25", true), 25);
  EXPECT_EQ(EscapeDelayMs("0", true), 0);
  // Either argument is enough by itself, and an empty string counts as unset.
  EXPECT_TRUE(RemoteSession("10.0.0.1 50000 10.0.0.2 22", nullptr));
  EXPECT_TRUE(RemoteSession(nullptr, "/dev/pts/3"));
  EXPECT_FALSE(RemoteSession(nullptr, nullptr));
  EXPECT_FALSE(RemoteSession("", ""));
}

TEST(TerminalProfile, LocaleFallbackAndHighBytes) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    const char* expected;
  };
  // The first of lc_all, lc_ctype and lang that is neither null nor empty decides alone. So "" in
  // lc_all passes the choice on to fr_FR.UTF-8, but C in lc_all gives no fallback although lang
  // names UTF-8. Both spellings, UTF-8 and utf8, count.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "C.UTF-8"},
      {nullptr, nullptr, "de_DE.utf8", "C.UTF-8"},
      {"", nullptr, "fr_FR.UTF-8", "C.UTF-8"},
      {nullptr, "en_GB.UTF-8", "C", "C.UTF-8"},
      {"C", nullptr, "en_US.UTF-8", ""},
      {nullptr, nullptr, "de_DE.ISO-8859-1", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FallbackLocale(c.lc_all, c.lc_ctype, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  EXPECT_EQ(HighBytesOf("UTF-8"), HighBytes::kUtf8);
  EXPECT_EQ(HighBytesOf("ANSI_X3.4-1968"), HighBytes::kMeta) << "the C locale";
  EXPECT_EQ(HighBytesOf("ISO-8859-1"), HighBytes::kCharacters);
}

TEST(TerminalModes, XtermLikeTerminalsGetModifiedKeysAndAltAsEscapeAndEverythingGoesOffAgain) {
  // Answers for the two keypad strings only, so whatever else turns up in the modes was chosen by
  // the terminal's name.
  auto xterm = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "smkx") return "\x1b[?1h\x1b=";
    if (std::string(name) == "rmkx") return "\x1b[?1l\x1b>";
    return std::nullopt;
  };
  // Each string looked for in on has its counterpart in off: key modifiers 4;1 and 4, mode 1036 h
  // and r, and the description's own smkx and rmkx. The r restores a saved setting, so the user's
  // own choice for 1036 comes back.
  for (const char* term : {"xterm", "xterm-256color", "tmux-256color", "screen"}) {
    InputModes modes = InputModesFor(term, xterm);
    EXPECT_TRUE(modes.modified_keys) << term;
    EXPECT_NE(modes.on.find("\x1b[>4;1m"), std::string::npos) << term;
    EXPECT_NE(modes.on.find("\x1b[?1036h"), std::string::npos) << term;
    EXPECT_NE(modes.on.find("\x1b[?1h\x1b="), std::string::npos) << term;
    EXPECT_NE(modes.off.find("\x1b[>4m"), std::string::npos) << term;
    EXPECT_NE(modes.off.find("\x1b[?1036r"), std::string::npos) << term;
    EXPECT_NE(modes.off.find("\x1b[?1l\x1b>"), std::string::npos) << term;
  }
  for (const char* term : {"vt100", "vt220", "rxvt-unicode", "linux"}) {
    InputModes modes = InputModesFor(term, xterm);
    EXPECT_FALSE(modes.modified_keys) << term;
    // Only the prefix is searched for, so a sequence of this family with other numbers would fail
    // here too.
    EXPECT_EQ(modes.on.find("\x1b[>"), std::string::npos) << term;
    EXPECT_EQ(modes.off.find("\x1b[>"), std::string::npos) << term;
  }
  // The console's description names no keypad strings; its keypad is switched directly.
  auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  InputModes console = InputModesFor("linux", none);
  // Compared whole, so one extra sequence sent to the console fails the test.
  EXPECT_EQ(console.on, "\x1b=");
  EXPECT_EQ(console.off, "\x1b>");
}

// Every terminal description on this machine, checked against what its keys decode to: the
// function keys it names are function keys, its keypad keys are keypad keys, and no keypad
// string is taken for a function key (vt100 names its keypad F5 to F10 and its comma F8).
// Where a description names a keypad string itself (PuTTY's * is ESC O R, xterm's F3), the
// description wins.
TEST(TerminalProfile, KeypadAndFunctionKeysOfEachTerminalDescription) {
  struct KeypadString {
    const char* bytes;
    int key;
  };
  // The starting meanings, for strings a description does not claim; further down, entries of the
  // expected map are overwritten where a terminal differs.
  const KeypadString kKeypad[] = {{"\x1bOk", key::KeypadPlus},
                                  {"\x1bOm", key::KeypadMinus},
                                  {"\x1bOj", key::KeypadStar},
                                  {"\x1bOM", key::Enter},
                                  {"\x1bOl", ','},
                                  {"\x1bOp", '0'},
                                  {"\x1bOt", '4'},
                                  {"\x1bOy", '9'},
                                  {"\x1bOn", '.'},
                                  {"\x1bOR", key::F(3)}};
  struct KeypadName {
    const char* name;
    int key;
  };
  // Key 0 stands for no key at all, which is what decode returns for input that yields nothing
  // usable.
  const KeypadName kKeypadNames[] = {{"kpADD", key::KeypadPlus}, {"kpSUB", key::KeypadMinus},
                                     {"kpMUL", key::KeypadStar}, {"kpDIV", '/'},
                                     {"kpNUM", 0},               {"kent", key::Enter}};
  int checked = 0;
  for (const char* term : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux",
                           "tmux-256color", "rxvt-unicode", "rxvt-unicode-256color", "rxvt",
                           "vt100", "vt220", "linux", "putty", "putty-256color", "konsole"}) {
    // The strings are copied out inside the callback; the checks that follow work on this map
    // alone.
    std::map<std::string, std::string> strings;
    bool loaded = terminfo::WithDescription(term, [&] {
      for (const char* name : {"kf1", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7", "kf8", "kf9",
                               "kf10", "kf11", "kf12", "kpADD", "kpSUB", "kpMUL", "kpDIV",
                               "kpNUM", "kent"}) {
        if (auto value = terminfo::String(name)) strings[name] = *value;
      }
    });
    // A description that is not installed is passed over without failing; the count tells at the
    // end whether anything was tested.
    if (!loaded) continue;
    ++checked;
    auto lookup = [&](const char* name) -> std::optional<std::string> {
      auto it = strings.find(name);
      if (it == strings.end()) return std::nullopt;
      return it->second;
    };
    const bool console = IsLinuxConsole(term);
    InputDecoder decoder(DecoderOptionsFor(lookup, HighBytes::kUtf8, console));
    // Gives the key only when the bytes make exactly one key event. A string that falls apart into
    // several events, a mouse event or an ignored key all give 0, so a wrongly split sequence
    // cannot pass for a real key.
    auto decode = [&](const std::string& bytes) {
      std::vector<InputEvent> events;
      decoder.Decode(bytes, true, events);
      if (events.size() != 1 || events[0].type != InputEvent::Type::Key) return 0;
      return events[0].key == kIgnoredKey ? 0 : events[0].key;
    };
    // What each keypad string means here: the xterm meaning, unless the description names it.
    std::map<std::string, int> expected;
    for (const KeypadString& keypad : kKeypad) {
      expected[keypad.bytes] = console && keypad.key == ',' ? key::KeypadPlus : keypad.key;
    }
    // Must come after the defaults, because the later assignment wins: with a kpMUL of ESC O R,
    // the entry changes from F3 to KeypadStar.
    for (const KeypadName& keypad : kKeypadNames) {
      auto it = strings.find(keypad.name);
      if (it != strings.end()) expected[it->second] = keypad.key;
    }
    for (int n = 1; n <= 12; ++n) {
      auto it = strings.find("kf" + std::to_string(n));
      if (it == strings.end()) continue;
      // Three bytes, ESC O and a last letter from j to y, are a keypad string even if the
      // description calls it a function key. A kf5 of ESC O t is left out here and must decode to
      // 4 through the expected map. ESC O P ends in a capital, so it is still checked as F1.
      bool keypad_string = it->second.size() == 3 && it->second.compare(0, 2, "\x1bO") == 0 &&
                           it->second[2] >= 'j' && it->second[2] <= 'y';
      if (!keypad_string) {
        EXPECT_EQ(decode(it->second), key::F(n)) << term << " kf" << n;
      }
    }
    // Comes last so that it replaces the earlier entries: ESC O R goes from F3 to KeypadStar. F1
    // has its own string here, ESC [ [ A, which leaves ESC O P free to mean nothing.
    if (console) {
      // Its keypad in application mode: * and - as PF3 and PF4, NumLock as PF1 (nothing).
      expected["\x1bOR"] = key::KeypadStar;
      expected["\x1bOS"] = key::KeypadMinus;
      expected["\x1bOQ"] = '/';
      expected["\x1bOP"] = 0;
      expected["\x1b[[A"] = key::F(1);
    }
    for (const auto& [bytes, key] : expected) {
      EXPECT_EQ(decode(bytes), key) << term << " " << bytes.substr(1);
    }
  }
  // Without this, a machine with no descriptions would report a pass though nothing was compared.
  if (checked == 0) GTEST_SKIP() << "no terminal descriptions on this machine";
}

// PuTTY's function keys are ESC [ 11 ~ to ESC [ 14 ~ for F1 to F4, also when it calls itself
// xterm (its default), where the description has ESC O P to ESC O S.
TEST(TerminalProfile, PuttyFunctionKeysUnderItsDefaultXtermName) {
  // A lookup that knows nothing, so the four keys must come from what the decoder recognises
  // without a description.
  auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  InputDecoder decoder(DecoderOptionsFor(none, HighBytes::kUtf8, false));
  for (int n = 1; n <= 4; ++n) {
    std::vector<InputEvent> events;
    decoder.Decode("\x1b[1" + std::to_string(n) + "~", true, events);
    // Stops the test here on a wrong count, since the next line reads the first event.
    ASSERT_EQ(events.size(), 1u) << n;
    EXPECT_EQ(events[0].key, key::F(n)) << n;
  }
}

TEST(TerminalProfile, WhichTerminalsReportTheMouse) {
  struct Case {
    const char* term;
    bool has_mouse_capability;
    bool expected;
  };
  // The name can settle it against the capability: xterm-256color and rxvt-unicode report the
  // mouse without one, while linux, dumb and an empty name do not even with one. An unfamiliar
  // name with the capability is believed.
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
  // Holds the map by reference, so the change to kbs near the end is seen by the next
  // DecoderOptionsFor call.
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto it = linux_console.find(name);
    if (it == linux_console.end()) return std::nullopt;
    return it->second;
  };
  DecoderOptions options = DecoderOptionsFor(lookup, HighBytes::kUtf8);
  // Backspace sends DEL (0x7f) in this description, so byte 8 stays free to be Ctrl-H.
  EXPECT_FALSE(options.ctrl_h_is_backspace);
  EXPECT_EQ(options.high_bytes, HighBytes::kUtf8);
  InputDecoder decoder(options);
  std::vector<InputEvent> events;
  // Three strings in one call: the decoder has to find where each ends and keep their order.
  decoder.Decode("\x1b\t\x1b[[A\x1b[1~", true, events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, key::ShiftTab);
  EXPECT_EQ(events[1].key, key::F(1));
  EXPECT_EQ(events[2].key, key::Home);
  // kmous is in the description like the keys, but a mouse report starts with it; learned as a
  // key, it would swallow the start of each report.
  for (const KeySequence& sequence : options.terminal_keys) {
    EXPECT_NE(sequence.bytes, "\x1b[M") << "the mouse prefix is no key";
  }

  // Now Backspace sends byte 8 itself, which cannot be told from Ctrl-H, so the options must treat
  // it as Backspace.
  linux_console["kbs"] = "\b";
  EXPECT_TRUE(DecoderOptionsFor(lookup, HighBytes::kMeta).ctrl_h_is_backspace);
}

TEST(TerminalProfile, TooSmallMessageFitsTheWindow) {
  std::vector<std::string> lines = TooSmallMessage(60, 20);
  ASSERT_FALSE(lines.empty());
  bool names_size = false;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 60u) << line;
    // Searched line by line, so the size must stand unbroken on one line.
    names_size |= line.find("60 columns and 20 rows") != std::string::npos;
  }
  EXPECT_TRUE(names_size);
  for (const std::string& line : TooSmallMessage(10, 3)) EXPECT_LE(line.size(), 10u);
  // A terminal that would not grow by itself: the notice says how to make it larger.
  std::string told;
  // The lines are joined with line breaks, so each phrase looked for below must also fit within a
  // single line.
  for (const std::string& line : TooSmallMessage(80, 24)) told += line + "\n";
  EXPECT_NE(told.find("drag one of its corners"), std::string::npos) << told;
  EXPECT_NE(told.find("the terminal's menu"), std::string::npos) << told;
}

// Matches linux itself or linux followed by a hyphen; a bare prefix test would wrongly take
// linuxterm.
TEST(TerminalProfile, LinuxConsoleByName) {
  EXPECT_TRUE(IsLinuxConsole("linux"));
  EXPECT_TRUE(IsLinuxConsole("linux-16color"));
  EXPECT_FALSE(IsLinuxConsole("linuxterm"));
  EXPECT_FALSE(IsLinuxConsole("xterm"));
}

}  // namespace
}  // namespace term
