// What the backend decides from the terminal's description and the environment, kept as plain
// functions of their inputs so they can be checked without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/term/bytes/input_decoder.h"

namespace term {

// Looks up a string capability of the terminal description by its short name ("kf1",
// "kpADD"); nothing when the terminal lacks it.
using CapabilityLookup = std::function<std::optional<std::string>(const char* name)>;

// The decoder set-up for a terminal: its own key strings and what its Backspace sends. Function
// key strings that are application-keypad strings (vt100 names its keypad keys F5 to F10, and
// its keypad comma F8) are left to the keypad, which is what every emulator sends them for. On
// the Linux console the keypad in application mode sends the PF strings for * - and +, and its
// NumLock key a PF1 string that means nothing.
DecoderOptions DecoderOptionsFor(const CapabilityLookup& lookup, HighBytes high_bytes,
                                 bool linux_console = false);

// What bytes above 127 are in a locale whose character set is named codeset (nl_langinfo):
// UTF-8, characters of an 8-bit set, or (in the 7-bit C locale) the meta bit, unless the
// program has the terminal send Alt as Esc (alt_sends_escape): then they are characters there
// too, Latin-1 as xterm sends them.
HighBytes HighBytesOf(std::string_view codeset, bool alt_sends_escape = false);

// The characters of the high bytes in the 8-bit set named codeset, as the C library's iconv
// converts them; Latin-1 for the C locale and for a set iconv does not know.
EightBitSet EightBitSetOf(std::string_view codeset);

// For each code-page-437 code, the byte of the 8-bit character set named codeset that shows the
// same letter or sign ("é" is 0x82 on the screen and 0xE9 in ISO-8859-1), or 0 where the set
// has none of it. All 0 for UTF-8 and for 7-bit sets, where the screen is drawn otherwise; frame
// lines and blocks stay with the terminal's line-drawing set.
std::array<uint8_t, 256> LocaleBytesOf(std::string_view codeset);

// The locale to use for the character type when the one the environment names cannot be set
// (not generated on this machine): "C.UTF-8" when the name asks for UTF-8, so typed accents and
// the drawing characters still get through; otherwise "" (stay in the C locale). The arguments
// are LC_ALL, LC_CTYPE and LANG (nullptr when unset); the first one set counts.
std::string FallbackLocale(const char* lc_all, const char* lc_ctype, const char* lang);

// True when the terminal named term reports the mouse in xterm's way. has_mouse_capability:
// its description has a mouse key ("kmous"). The Linux console never does without gpm.
bool TerminalReportsMouse(std::string_view term, bool has_mouse_capability);

// True for the Linux console itself (not a terminal emulator).
bool IsLinuxConsole(std::string_view term);

// True when the program runs in a session over the network (ssh sets SSH_CONNECTION and, with a
// terminal, SSH_TTY; pass the values, nullptr when unset).
bool RemoteSession(const char* ssh_connection, const char* ssh_tty);

// The Esc wait in milliseconds: the ESCDELAY environment value when it is a sound number
// (0..10000), else 75, or 300 in a remote session, where the bytes of one key can arrive far
// apart.
int EscapeDelayMs(const char* environment_value, bool remote = false);

// The lines of the message shown while the terminal is smaller than the screen, each at most
// columns wide.
std::vector<std::string> TooSmallMessage(int columns, int rows);

}  // namespace term
