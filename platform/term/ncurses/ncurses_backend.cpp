#include "platform/term/ncurses/ncurses_backend.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/term/ncurses/terminal_profile.h"
#include "platform/term/ncurses/terminal_signals.h"
#include "platform/term/ncurses/terminal_size.h"
#include "platform/term/ncurses/terminfo_access.h"

namespace term {

struct NcursesBackend::Curses {
  SCREEN* screen = nullptr;
};

namespace {

// A paste far larger than any form could take is cut here rather than held in memory.
constexpr size_t kMostQueuedEvents = 4096;

// Shift state bits of the Linux console (KG_SHIFTL and KG_SHIFTR of linux/keyboard.h).
constexpr int kConsoleLeftShift = 1 << 4;
constexpr int kConsoleRightShift = 1 << 5;
constexpr char kConsoleShiftStateRequest = 6;

NcursesBackend* g_open_backend = nullptr;
bool g_exit_hook_registered = false;

void CloseAtExit() {
  if (g_open_backend) g_open_backend->Close();
}

std::optional<std::string> Capability(const char* name) { return terminfo::String(name); }

// The character type of the user's locale; one that is named but not generated on this
// machine gives way to C.UTF-8 when it asked for UTF-8, so typed accents are not lost.
void TakeUsersCharacterType() {
  if (std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C") != 0) return;
  if (std::setlocale(LC_CTYPE, "")) return;
  std::string fallback =
      FallbackLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (!fallback.empty()) std::setlocale(LC_CTYPE, fallback.c_str());
}

// On the Linux console: whether NumLock is on (the keyboard's flag, not its light).
bool ConsoleNumLockOn(int fd) {
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0) return true;
  return (flags & LED_NUM) != 0;
}

bool IsMove(const InputEvent& event) {
  return event.type == InputEvent::Type::Mouse && event.mouse.action == MouseEvent::Action::Move;
}

// What the user does at the keyboard or with the mouse (held back while the notice shows).
bool IsUserInput(const InputEvent& event) {
  return event.type == InputEvent::Type::Key || event.type == InputEvent::Type::Mouse ||
         event.type == InputEvent::Type::Refused;
}

// Held back input that is answered with a chirp: a key or a click, not the pointer's moves.
bool Chirps(const InputEvent& event) {
  if (event.type != InputEvent::Type::Mouse) return true;
  return event.mouse.action != MouseEvent::Action::Move &&
         event.mouse.action != MouseEvent::Action::Release;
}

}  // namespace

std::unique_ptr<NcursesBackend> NcursesBackend::Open(std::string& error, TerminalOptions options) {
  if (g_open_backend) {
    error = "The terminal is already in use.";
    return nullptr;
  }
  std::unique_ptr<NcursesBackend> backend(new NcursesBackend(options));
  if (!backend->Start(error)) return nullptr;
  return backend;
}

NcursesBackend::NcursesBackend(TerminalOptions options) : options_(options), closed_(true) {}

NcursesBackend::~NcursesBackend() { Close(); }

bool NcursesBackend::Start(std::string& error) {
  if (!isatty(in_fd_) || !isatty(out_fd_)) {
    error =
        "This program needs a terminal: run it in a terminal window, not with its input "
        "or output redirected.";
    return false;
  }
  if (tcgetattr(in_fd_, &shell_modes_) != 0) {
    error = std::string("The terminal's settings cannot be read: ") + std::strerror(errno) + ".";
    return false;
  }
  // Only the character type follows the user's locale; numbers and the rest stay as they are.
  TakeUsersCharacterType();
  const std::string codeset = nl_langinfo(CODESET);
  const char* term_name = std::getenv("TERM");
  std::string term = term_name ? term_name : "";
  if (!terminfo::KnownTerminal(term_name, out_fd_, error)) return false;
  // Before curses starts, so that it leaves these signals to us.
  if (!signals::Install(out_fd_, shell_modes_)) {
    error = "The terminal's signal handling cannot be set up.";
    return false;
  }
  SCREEN* screen = newterm(term_name, stdout, stdin);
  if (!screen) {
    signals::Uninstall();
    error = "The terminal cannot be started.";
    return false;
  }
  closed_ = false;
  g_open_backend = this;
  if (!g_exit_hook_registered) {
    std::atexit(CloseAtExit);
    g_exit_hook_registered = true;
  }
  curses_ = std::make_unique<Curses>();
  curses_->screen = screen;
  set_term(screen);
  raw();  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as keys
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // application keypad and cursor keys while the program runs
  typeahead(-1);         // never let pending input cut a screen update short
  scrollok(stdscr, FALSE);

  linux_console_ = IsLinuxConsole(term);
  input_modes_ = InputModesFor(term, Capability);
  // Where Alt comes as Esc, a byte with the top bit set is a typed character.
  const HighBytes high_bytes = HighBytesOf(codeset, input_modes_.meta_sends_escape);
  utf8_ = high_bytes == HighBytes::kUtf8;
  char request = kConsoleShiftStateRequest;
  console_shift_state_ = ioctl(in_fd_, TIOCLINUX, &request) == 0;

  PrepareColours();
  for (int code = 0; code < 256; ++code) PrepareGlyph(static_cast<uint8_t>(code));
  locale_bytes_ = LocaleBytesOf(codeset);
  DecoderOptions decoder_options = DecoderOptionsFor(Capability, high_bytes, linux_console_);
  decoder_options.eight_bit_set = EightBitSetOf(codeset);
  if (linux_console_) {
    const int fd = in_fd_;
    decoder_options.keypad_types_digits = [fd] { return ConsoleNumLockOn(fd); };
  }
  const bool remote = RemoteSession(std::getenv("SSH_CONNECTION"), std::getenv("SSH_TTY"));
  const int escape_delay_ms = options_.escape_delay_ms >= 0
                                  ? options_.escape_delay_ms
                                  : EscapeDelayMs(std::getenv("ESCDELAY"), remote);
  decoder_ = TimedInputDecoder(InputDecoder(std::move(decoder_options)),
                               std::chrono::milliseconds(escape_delay_ms));
  cursor_shape_format_ = terminfo::String("Ss").value_or("");
  cursor_shape_reset_ = terminfo::String("Se").value_or("");
  mouse_available_ = options_.mouse && TerminalReportsMouse(term, Capability("kmous").has_value());

  // What a crash writes: every mode we may have switched on, off again.
  std::string reset(kMouseModesOff);
  reset += input_modes_.off;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) reset += Capability(name).value_or("");
  reset += cursor_shape_reset_;
  signals::SetResetString(reset);

  mouse_reporting_ = mouse_available_;
  def_prog_mode();  // the tty modes a stop and continue come back to
  SwitchTerminalModes(true);
  TakeTerminalSize();
  MeasureTerminal();
  // A terminal that opens too small (80x24 is many emulators' default) is asked to grow; where
  // it will not, the notice says how.
  WriteDirect(WindowSizeRequest(term, {terminal_rows_, terminal_columns_}));
  Repaint();
  Flush();
  return true;
}

void NcursesBackend::SwitchTerminalModes(bool on) {
  signals::SetProgramModesActive(on);
  if (on) {
    WriteDirect(input_modes_.on);
    if (input_modes_.asks_attributes) decoder_.AwaitReply(Clock::now());
    if (mouse_reporting_) SendMouseModes(true);
  } else {
    if (mouse_reporting_) SendMouseModes(false);
    WriteDirect(input_modes_.off);
  }
}

void NcursesBackend::Close() {
  if (closed_) return;
  closed_ = true;
  if (!suspended_) {
    SwitchTerminalModes(false);
    WriteDirect(cursor_shape_reset_);
    curs_set(1);
    endwin();
  }
  delscreen(curses_->screen);
  curses_.reset();
  tcsetattr(in_fd_, TCSANOW, &shell_modes_);
  signals::Uninstall();
  if (g_open_backend == this) g_open_backend = nullptr;
}

void NcursesBackend::PrepareColours() {
  depth_ = ColourDepth::None;
  if (has_colors() && start_color() == OK) depth_ = DepthFor(COLORS, COLOR_PAIRS);
  if (depth_ != ColourDepth::None) {
    for (int attribute = 0; attribute < 128; ++attribute) {
      CellStyle style = StyleFor(static_cast<uint8_t>(attribute), depth_);
      if (style.pair > 0) {
        init_pair(static_cast<short>(style.pair), static_cast<short>(style.foreground),
                  static_cast<short>(style.background));
      }
    }
    // Pair 0 is black on black like the rest of the table, and the area around the screen.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    CellStyle style = StyleFor(static_cast<uint8_t>(attribute), depth_);
    attr_t bits = A_NORMAL;
    if (style.bold) bits |= A_BOLD;
    if (style.blink) bits |= A_BLINK;
    if (style.reverse) bits |= A_REVERSE;
    attribute_bits_[attribute] = bits;
    attribute_pair_[attribute] = static_cast<short>(style.pair);
  }
}

void NcursesBackend::PrepareGlyph(uint8_t code) {
  auto glyph = static_cast<wchar_t>(Cp437ToUnicode(code));
  // A glyph that is not one cell wide would shift the rest of the row.
  if (utf8_ && wcwidth(glyph) != 1) glyph = L' ';
  drawn_as_[code] = glyph;
}

wchar_t NcursesBackend::DrawnAs(const Cell& cell) const {
  if (cell.glyph != 0) {
    auto own = static_cast<wchar_t>(cell.glyph);
    if (wcwidth(own) == 1) return own;
  }
  return drawn_as_[cell.ch];
}

void NcursesBackend::MeasureTerminal() {
  getmaxyx(stdscr, terminal_rows_, terminal_columns_);
  const ScreenPlacement placement = PlaceScreen({terminal_rows_, terminal_columns_});
  too_small_ = placement.too_small;
  origin_row_ = placement.origin_row;
  origin_column_ = placement.origin_column;
}

void NcursesBackend::TakeTerminalSize() {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  const TerminalSize bounded = BoundedTerminalSize(size.ws_row, size.ws_col);
  resizeterm(bounded.rows, bounded.columns);
}

void NcursesBackend::WriteRun(int row, int column, const Cell* cells, int count) {
  if (closed_ || !cells || row < 1 || row > kRows || column < 1 || column > kColumns) return;
  count = std::min(count, kColumns - column + 1);
  if (count <= 0) return;
  std::copy(cells, cells + count, shown_.begin() + (row - 1) * kColumns + (column - 1));
  if (!too_small_) DrawRun(row, column, count);
  unflushed_ = true;
}

void NcursesBackend::DrawRun(int row, int column, int count) {
  const Cell* cells = &shown_[(row - 1) * kColumns + (column - 1)];
  int y = origin_row_ + row - 1;
  int x = origin_column_ + column - 1;
  if (utf8_) {
    cchar_t line[kColumns];
    for (int i = 0; i < count; ++i) {
      wchar_t text[2] = {DrawnAs(cells[i]), L'\0'};
      setcchar(&line[i], text, static_cast<attr_t>(attribute_bits_[cells[i].attr]),
               attribute_pair_[cells[i].attr], nullptr);
    }
    mvadd_wchnstr(y, x, line, count);
    return;
  }
  chtype line[kColumns + 1];
  for (int i = 0; i < count; ++i) {
    uint8_t code = cells[i].ch;
    chtype shape;
    char32_t own = cells[i].glyph;
    if (own >= 0x20 && own < 0x7F) {
      shape = static_cast<chtype>(own);
    } else if (locale_bytes_[code] != 0) {
      shape = locale_bytes_[code];  // an 8-bit locale's own letter ("é" in ISO-8859-1)
    } else {
      NarrowGlyph narrow = NarrowFallback(code);
      shape = narrow.alternate_set
                  ? NCURSES_ACS(narrow.character)
                  : static_cast<chtype>(static_cast<unsigned char>(narrow.character));
    }
    line[i] = shape | static_cast<attr_t>(attribute_bits_[cells[i].attr]) |
              COLOR_PAIR(attribute_pair_[cells[i].attr]);
  }
  line[count] = 0;
  mvaddchnstr(y, x, line, count);
}

void NcursesBackend::Repaint() {
  unflushed_ = true;
  werase(stdscr);
  if (too_small_) {
    ShowTooSmallMessage();
    return;
  }
  for (int row = 1; row <= kRows; ++row) DrawRun(row, 1, kColumns);
}

void NcursesBackend::ShowTooSmallMessage() {
  std::vector<std::string> lines = TooSmallMessage(terminal_columns_, terminal_rows_);
  int top = std::max(0, (terminal_rows_ - static_cast<int>(lines.size())) / 2);
  attr_set(static_cast<attr_t>(attribute_bits_[0x07]), attribute_pair_[0x07], nullptr);
  for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) < terminal_rows_; ++i) {
    int width = static_cast<int>(lines[i].size());
    mvaddnstr(top + static_cast<int>(i), std::max(0, (terminal_columns_ - width) / 2),
              lines[i].c_str(), width);
  }
  attr_set(A_NORMAL, 0, nullptr);
}

void NcursesBackend::SetCursor(int row, int column, bool visible, bool block) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  if (row == cursor_row_ && column == cursor_column_ && visible == cursor_visible_ &&
      block == cursor_block_) {
    return;
  }
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_visible_ = visible;
  cursor_block_ = block;
  unflushed_ = true;
}

void NcursesBackend::ApplyCursor() {
  bool show = cursor_visible_ && !too_small_;
  bool shape_by_sequence = !cursor_shape_format_.empty();
  int mode = !show ? 0 : (cursor_block_ && !shape_by_sequence ? 2 : 1);
  if (mode != cursor_mode_sent_) {
    curs_set(mode);
    cursor_mode_sent_ = mode;
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) wmove(stdscr, origin_row_ + cursor_row_ - 1, origin_column_ + cursor_column_ - 1);
}

void NcursesBackend::Flush() {
  // An idle program flushes before every short wait; with nothing new there is nothing to do.
  if (closed_ || suspended_ || !unflushed_) return;
  unflushed_ = false;
  ApplyCursor();
  wrefresh(stdscr);
  if (cursor_visible_ && !too_small_ && !cursor_shape_format_.empty()) {
    // Blinking block for overwrite, blinking underline otherwise, as on the DOS screen.
    int shape = cursor_block_ ? 1 : 3;
    if (shape != cursor_shape_sent_) {
      WriteDirect(terminfo::WithNumber(cursor_shape_format_, shape));
      cursor_shape_sent_ = shape;
    }
  }
}

void NcursesBackend::WriteDirect(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t written = write(out_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal is gone; nothing more to tell it
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void NcursesBackend::SendMouseModes(bool on) { WriteDirect(on ? kMouseModesOn : kMouseModesOff); }

void NcursesBackend::SetMouseReporting(bool on) {
  if (!mouse_available_ || on == mouse_reporting_) return;
  mouse_reporting_ = on;
  if (!closed_ && !suspended_) SendMouseModes(on);
}

InputEvent NcursesBackend::ReadEvent(int timeout_ms) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  bool waited = false;
  for (;;) {
    InputEvent event;
    if (PopEvent(event)) {
      if (!HeldBack(event)) return event;
      continue;
    }
    if (closed_ || hung_up_ || signals::TerminationRequested() != 0) {
      hung_up_ = true;
      signals::NoteHangUp();
      event.type = InputEvent::Type::HangUp;
      return event;
    }
    if (signals::TakeContinue()) {
      ReturnFromStop();
      event.type = InputEvent::Type::Resize;  // the size may have changed meanwhile
      return event;
    }
    if (signals::TakeSizeChange()) {
      HandleSizeChange();
      event.type = InputEvent::Type::Resize;
      return event;
    }
    Clock::time_point now = Clock::now();
    Clock::time_point wake_at = deadline;
    if (std::optional<Clock::time_point> esc_due = decoder_.Deadline()) {
      if (now >= *esc_due) {
        std::vector<InputEvent> events;
        decoder_.Expire(now, events);
        TakeDecoded(events);
        continue;
      }
      wake_at = std::min(wake_at, *esc_due);
    }
    if (waited && now >= deadline) return event;  // Type::None
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake_at - now).count();
    pollfd watched[2] = {{in_fd_, POLLIN, 0}, {signals::WakeDescriptor(), POLLIN, 0}};
    int ready = poll(watched, 2, static_cast<int>(std::max<int64_t>(0, wait)));
    waited = true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      hung_up_ = true;
      continue;
    }
    if (watched[1].revents & POLLIN) {
      // A size change is taken before the input that came with it: keys typed once the notice
      // shows must find it shown.
      signals::DrainWake();
      continue;
    }
    if (watched[0].revents & POLLIN) {
      ReadAvailable();
    } else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      hung_up_ = true;
    }
  }
}

void NcursesBackend::ReadAvailable() {
  char buffer[4096];
  ssize_t count = read(in_fd_, buffer, sizeof(buffer));
  if (count > 0) {
    std::vector<InputEvent> events;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(count)), Clock::now(), events);
    TakeDecoded(events);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    hung_up_ = true;  // end of input, or the line is gone (EIO)
  }
}

void NcursesBackend::TakeDecoded(std::vector<InputEvent>& events) {
  bool refused = false;
  for (const InputEvent& event : events) {
    if (too_small_ && IsUserInput(event)) {
      refused |= Chirps(event);
      continue;
    }
    Enqueue(event);
  }
  if (refused) Chirp();
}

bool NcursesBackend::HeldBack(const InputEvent& event) {
  if (!too_small_ || !IsUserInput(event)) return false;
  if (Chirps(event)) Chirp();
  return true;
}

void NcursesBackend::Chirp() { Beep(1200, 40); }

void NcursesBackend::Enqueue(const InputEvent& event) {
  if (queue_.size() >= kMostQueuedEvents) return;
  if (event.type != InputEvent::Type::Mouse) {
    queue_.push_back(event);
    return;
  }
  InputEvent on_screen = event;
  on_screen.mouse.row = event.mouse.row - origin_row_;
  on_screen.mouse.column = event.mouse.column - origin_column_;
  bool inside = on_screen.mouse.row >= 1 && on_screen.mouse.row <= kRows &&
                on_screen.mouse.column >= 1 && on_screen.mouse.column <= kColumns;
  if (!inside) {
    // A press outside the screen means nothing; a drag or release there still ends at its edge.
    MouseEvent::Action action = event.mouse.action;
    if (action != MouseEvent::Action::Release && action != MouseEvent::Action::Move) return;
    on_screen.mouse.row = std::clamp(on_screen.mouse.row, 1, kRows);
    on_screen.mouse.column = std::clamp(on_screen.mouse.column, 1, kColumns);
  }
  queue_.push_back(on_screen);
}

bool NcursesBackend::PopEvent(InputEvent& event) {
  if (queue_.empty()) return false;
  // Only the latest of several moves in a row matters; the pointer is drawn where it is now.
  while (queue_.size() >= 2 && IsMove(queue_[0]) && IsMove(queue_[1])) queue_.pop_front();
  event = queue_.front();
  queue_.pop_front();
  return true;
}

void NcursesBackend::HandleSizeChange() {
  const bool was_too_small = too_small_;
  TakeTerminalSize();
  MeasureTerminal();
  if (was_too_small && !too_small_) DropPendingInput();  // typed while the notice showed
  clearok(curscr, TRUE);
  Repaint();
  Flush();
  full_redraw_requested_ = true;
}

bool NcursesBackend::TakeFullRedrawRequest() {
  return std::exchange(full_redraw_requested_, false);
}

void NcursesBackend::Beep(int frequency, int duration_ms) {
  if (closed_ || suspended_ || duration_ms <= 0) return;
  if (linux_console_ && frequency > 0) {
    // The console's bell takes a pitch and a length; both go back to the defaults after.
    char tone[64];
    std::snprintf(tone, sizeof(tone), "\x1b[10;%d]\x1b[11;%d]\a\x1b[10]\x1b[11]",
                  std::clamp(frequency, 21, 32766), std::clamp(duration_ms, 1, 2000));
    WriteDirect(tone);
    return;
  }
  WriteDirect("\a");
}

void NcursesBackend::Suspend() {
  if (closed_ || suspended_) return;
  // The screen stays as it stands (a "Loading" box over the program's screen) and the other
  // program starts on it: no endwin, which would leave the alternate screen and show the shell's
  // old output instead. Only the modes go back to what a shell expects.
  wrefresh(stdscr);
  def_prog_mode();
  SwitchTerminalModes(false);
  curs_set(1);
  cursor_mode_sent_ = 1;
  WriteDirect(HandOverModes());
  tcsetattr(in_fd_, TCSADRAIN, &shell_modes_);
  suspended_ = true;
}

std::string NcursesBackend::HandOverModes() const {
  std::string modes;
  for (const char* name : {"sgr0", "cnorm"}) modes += Capability(name).value_or("");
  return modes + cursor_shape_reset_;
}

void NcursesBackend::Resume() {
  if (closed_ || !suspended_) return;
  reset_prog_mode();
  suspended_ = false;
  // Keys typed while the other program ran were meant for it.
  DropPendingInput();
  signals::TakeSizeChange();
  signals::TakeContinue();
  TakeTerminalBack();
}

void NcursesBackend::DropPendingInput() {
  tcflush(in_fd_, TCIFLUSH);
  queue_.clear();
  decoder_.Reset();
}

void NcursesBackend::ReturnFromStop() {
  if (closed_ || suspended_) return;
  reset_prog_mode();
  signals::TakeSizeChange();
  TakeTerminalBack();
}

void NcursesBackend::TakeTerminalBack() {
  // A full-screen program that ended may have left the alternate screen, and a stop left it:
  // the program's screen goes back there, never over the shell's output.
  WriteDirect(Capability("smcup").value_or(""));
  TakeTerminalSize();
  MeasureTerminal();
  clearok(curscr, TRUE);
  cursor_mode_sent_ = -1;
  cursor_shape_sent_ = -1;
  SwitchTerminalModes(true);
  Repaint();
  Flush();
  full_redraw_requested_ = true;
}

bool NcursesBackend::BothShiftKeysDown() {
  if (!console_shift_state_ || closed_) return false;
  char state = kConsoleShiftStateRequest;
  if (ioctl(in_fd_, TIOCLINUX, &state) != 0) return false;
  int both = kConsoleLeftShift | kConsoleRightShift;
  return (static_cast<unsigned char>(state) & both) == both;
}

}  // namespace term
