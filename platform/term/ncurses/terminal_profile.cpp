#include "platform/term/ncurses/terminal_profile.h"

#include <iconv.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <iterator>

#include "platform/keys/keycodes.h"
#include "platform/term/backend.h"
#include "platform/term/bytes/cp437_glyphs.h"

namespace term {

namespace {

// ESC O and a final byte of the application keypad (digits, point, comma, minus, Enter, ...).
bool IsApplicationKeypadString(std::string_view bytes) {
  if (bytes.size() != 3 || bytes[0] != '\x1b' || bytes[1] != 'O') return false;
  char final_byte = bytes[2];
  // P to S, which F1 to F4 send on xterm-like terminals, lie outside these ranges: "\x1bOP" gives
  // false and stays a function key, "\x1bOt" gives true.
  return (final_byte >= 'j' && final_byte <= 'y') || final_byte == 'M' || final_byte == 'X';
}

// Relies on key::F giving rising codes from 1 to 12 with no other key between them.
bool IsFunctionKey(int key) { return key >= key::F(1) && key <= key::F(12); }

}  // namespace

DecoderOptions DecoderOptionsFor(const CapabilityLookup& lookup, HighBytes high_bytes,
                                 bool linux_console) {
  DecoderOptions options;
  options.high_bytes = high_bytes;
  options.ctrl_h_is_backspace = lookup("kbs") == std::optional<std::string>("\b");
  struct Named {
    const char* name;
    int key;
  };
  // Only keys whose meaning is the same in every description; modified forms beyond these
  // differ between terminals and are decoded from their xterm form instead. A description's
  // keypad strings win over the xterm meaning of the same bytes: PuTTY's keypad sends ESC O R
  // for * and ESC O l for +, where xterm has F3 and the keypad comma; NumLock sends ESC O P,
  // xterm's F1, which must not open the help.
  static const Named kNamed[] = {
      {"kcuu1", key::Up},         {"kcud1", key::Down},        {"kcub1", key::Left},
      {"kcuf1", key::Right},      {"khome", key::Home},        {"kend", key::End},
      {"kpp", key::PgUp},         {"knp", key::PgDn},          {"kich1", key::Ins},
      {"kdch1", key::Del},        {"kcbt", key::ShiftTab},     {"kent", key::Enter},
      {"kpADD", key::KeypadPlus}, {"kpSUB", key::KeypadMinus}, {"kpMUL", key::KeypadStar},
      {"kpDIV", '/'},             {"kpNUM", kIgnoredKey},
      {"kHOM5", key::CtrlHome},   {"kEND5", key::CtrlEnd},     {"kPRV5", key::CtrlPgUp},
      {"kNXT5", key::CtrlPgDn},   {"kLFT5", key::CtrlLeft},    {"kRIT5", key::CtrlRight},
      {"kf1", key::F(1)},         {"kf2", key::F(2)},          {"kf3", key::F(3)},
      {"kf4", key::F(4)},         {"kf5", key::F(5)},          {"kf6", key::F(6)},
      {"kf7", key::F(7)},         {"kf8", key::F(8)},          {"kf9", key::F(9)},
      {"kf10", key::F(10)},       {"kf11", key::F(11)},        {"kf12", key::F(12)},
  };
  for (const Named& named : kNamed) {
    std::optional<std::string> bytes = lookup(named.name);
    if (!bytes || bytes->empty()) continue;
    if (IsFunctionKey(named.key) && IsApplicationKeypadString(*bytes)) continue;
    options.terminal_keys.push_back({*bytes, named.key});
  }
  if (linux_console) {
    // Its keypad in application mode (the PF keys of a VT100 keypad stand where NumLock, /, *
    // and - are, and its comma where + is); F1 to F4 have strings of their own there.
    const KeySequence kConsoleKeypad[] = {{"\x1bOP", kIgnoredKey},
                                          {"\x1bOQ", '/'},
                                          {"\x1bOR", key::KeypadStar},
                                          {"\x1bOS", key::KeypadMinus},
                                          {"\x1bOl", key::KeypadPlus}};
    options.terminal_keys.insert(options.terminal_keys.end(), std::begin(kConsoleKeypad),
                                 std::end(kConsoleKeypad));
  }
  return options;
}

namespace {

bool IsSevenBitSet(std::string_view codeset) {
  return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset == "US-ASCII";
}

}  // namespace

HighBytes HighBytesOf(std::string_view codeset, bool alt_sends_escape) {
  if (codeset == "UTF-8" || codeset == "utf8") return HighBytes::kUtf8;
  if (IsSevenBitSet(codeset)) return alt_sends_escape ? HighBytes::kCharacters : HighBytes::kMeta;
  return HighBytes::kCharacters;
}

EightBitSet EightBitSetOf(std::string_view codeset) {
  EightBitSet set = Latin1Set();
  if (IsSevenBitSet(codeset)) return set;
  iconv_t convert = iconv_open("UTF-32LE", std::string(codeset).c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return set;
  for (size_t i = 0; i < set.size(); ++i) {
    char byte = static_cast<char>(0x80 + i);
    unsigned char out[4] = {};
    char* in_at = &byte;
    size_t in_left = 1;
    char* out_at = reinterpret_cast<char*>(out);
    size_t out_left = sizeof(out);
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) ||
        out_left != 0) {
      set[i] = 0;  // no character in this set
    } else {
      set[i] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
  }
  iconv_close(convert);
  return set;
}

std::array<uint8_t, 256> LocaleBytesOf(std::string_view codeset) {
  std::array<uint8_t, 256> bytes{};
  if (HighBytesOf(codeset) != HighBytes::kCharacters) return bytes;  // UTF-8 or 7-bit
  const EightBitSet set = EightBitSetOf(codeset);
  for (int code = 0x80; code < 0x100; ++code) {
    const auto screen_code = static_cast<uint8_t>(code);
    const char32_t character = Cp437ToUnicode(screen_code);
    // The no-break space is drawn as the blank it looks like; lines and blocks come from the
    // line-drawing set, which joins them up (a set such as KOI8-R has its own too).
    if (character <= 0xA0 || (character >= 0x2500 && character <= 0x259F)) continue;
    for (size_t i = 0; i < set.size(); ++i) {
      if (set[i] == character) {
        bytes[screen_code] = static_cast<uint8_t>(0x80 + i);
        break;
      }
    }
  }
  return bytes;
}

std::string FallbackLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* named = nullptr;
  // Follows the precedence of the locale rules, LC_ALL before LC_CTYPE before LANG. An empty value
  // counts as unset and the search goes on.
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value && *value) {
      named = value;
      break;
    }
  }
  if (!named) return "";
  std::string lower;
  for (const char* c = named; *c; ++c) {
    // Lower case without hyphens makes "de_DE.UTF-8" and "de_DE.utf8" both "de_de.utf8", so one
    // search below finds either spelling.
    if (*c != '-') lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  }
  return lower.find(".utf8") != std::string::npos ? "C.UTF-8" : "";
}

// The hyphen in the prefix keeps out other names that merely begin with these five letters.
bool IsLinuxConsole(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

bool TerminalReportsMouse(std::string_view term, bool has_mouse_capability) {
  // Refused before has_mouse_capability is looked at, so a mouse key in the description cannot
  // switch reporting on for these.
  if (term.empty() || term == "dumb" || IsLinuxConsole(term)) return false;
  static const char* const kXtermLike[] = {"xterm",     "rxvt",  "screen", "tmux",    "putty",
                                           "alacritty", "kitty", "foot",   "wezterm", "konsole",
                                           "gnome",     "vte",   "mintty", "iterm",   "st-"};
  // A prefix is enough, so "xterm-256color" matches "xterm". The entry "st-" needs its hyphen;
  // other names starting with st are decided by the description.
  for (const char* prefix : kXtermLike) {
    if (term.starts_with(prefix)) return true;
  }
  return has_mouse_capability;
}

bool RemoteSession(const char* ssh_connection, const char* ssh_tty) {
  return (ssh_connection && *ssh_connection) || (ssh_tty && *ssh_tty);
}

int EscapeDelayMs(const char* environment_value, bool remote) {
  const int kDefault = remote ? 300 : 75;
  if (!environment_value || !*environment_value) return kDefault;
  int value = 0;
  const char* end = environment_value + std::strlen(environment_value);
  auto [stop, error] = std::from_chars(environment_value, end, value);
  // The whole value must be a number in range: "500" gives 500 and "0" gives 0, while "500ms"
  // stops before the end and "20000" is too large, so both give the default. A number too big for
  // int comes back as an error and does the same.
  if (error != std::errc() || stop != end || value < 0 || value > 10000) return kDefault;
  return value;
}

std::vector<std::string> TooSmallMessage(int columns, int rows) {
  std::vector<std::string> lines = {
      "This window is too small for the program.",
      "It needs at least " + std::to_string(kColumns) + " columns and " + std::to_string(kRows) +
          " rows;",
      "now it has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.",
      "Please make the window larger: drag one of its corners,",
      "or choose a larger size in the terminal's menu.",
  };
  for (std::string& line : lines) {
    if (columns >= 0 && static_cast<int>(line.size()) > columns) line.resize(columns);
  }
  return lines;
}

}  // namespace term
