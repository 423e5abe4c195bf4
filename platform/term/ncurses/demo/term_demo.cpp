// A small program for trying the real-terminal backend by hand and in tests: it draws frames,
// the 16 colours and every glyph, and shows each key and mouse event it receives.
//
//   term_demo [--pid-file PATH] [--log PATH] [--no-mouse] [--wait-ms N]
//
// --wait-ms sets how long each wait for input lasts (1000 by default; 5 imitates a program
// that keeps asking whether a key is waiting).
//
// Ctrl-Q quits, Ctrl-R hands the terminal to a shell command, Ctrl-G beeps, Ctrl-Y draws a
// cell as a glyph of its own, Ctrl-B switches to a block cursor, Ctrl-K crashes on purpose (to see
// the terminal restored). How it ended goes to the log file.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/term/ncurses/ncurses_backend.h"

namespace {

using term::Cell;

// Names a key code for display. The table is searched first, so a code listed there keeps its own
// name even if one of the ranges below would cover it too; a code that nothing matches is shown as
// a number.
std::string KeyName(int code) {
  struct Named {
    int code;
    const char* name;
  };
  static const Named kNames[] = {
      {key::Esc, "Esc"},
      {key::Enter, "Enter"},
      {key::Backspace, "Backspace"},
      {key::Tab, "Tab"},
      {key::KeypadStar, "keypad *"},
      {key::Home, "Home"},
      {key::Up, "Up"},
      {key::PgUp, "PgUp"},
      {key::KeypadMinus, "keypad -"},
      {key::Left, "Left"},
      {key::Right, "Right"},
      {key::KeypadPlus, "keypad +"},
      {key::End, "End"},
      {key::Down, "Down"},
      {key::PgDn, "PgDn"},
      {key::Ins, "Ins"},
      {key::Del, "Del"},
      {key::ShiftEsc, "Shift-Esc"},
      {key::ShiftEnter, "Shift-Enter"},
      {key::ShiftBackspace, "Shift-Backspace"},
      {key::ShiftTab, "Shift-Tab"},
      {key::ShiftKeypadMinus, "Shift-keypad -"},
      {key::ShiftKeypadPlus, "Shift-keypad +"},
      {key::CtrlEsc, "Ctrl-Esc"},
      {key::CtrlEnter, "Ctrl-Enter"},
      {key::CtrlBackspace, "Ctrl-Backspace"},
      {key::CtrlPrtSc, "Ctrl-PrtSc"},
      {key::CtrlHome, "Ctrl-Home"},
      {key::CtrlPgUp, "Ctrl-PgUp"},
      {key::CtrlLeft, "Ctrl-Left"},
      {key::CtrlRight, "Ctrl-Right"},
      {key::CtrlEnd, "Ctrl-End"},
      {key::CtrlPgDn, "Ctrl-PgDn"},
      {key::ShiftSpace, "Shift-Space"},
      {key::CtrlSpace, "Ctrl-Space"},
  };
  for (const Named& named : kNames) {
    if (named.code == code) return named.name;
  }
  auto letter = [](int n) { return std::string(1, static_cast<char>('A' + n - 1)); };
  // The numbers subtracted here must stay in step with key::Ctrl and key::Alt: letter turns 1 into
  // A and 26 into Z, so the names are right only while Ctrl('A') is 577 and Alt('A') is 1089.
  if (code >= key::Ctrl('A') && code <= key::Ctrl('Z')) return "Ctrl-" + letter(code - 576);
  if (code >= key::Alt('A') && code <= key::Alt('Z')) return "Alt-" + letter(code - 1088);
  struct Group {
    int base;
    const char* prefix;
  };
  for (Group group : {Group{key::F(0), "F"}, Group{key::CtrlF(0), "Ctrl-F"},
                      Group{key::AltF(0), "Alt-F"}, Group{key::ShiftF(0), "Shift-F"}}) {
    // The base is the code for number 0, one below the first function key, so it is excluded and
    // base + 12 is included: base + 5 gives "F5" in the first group. This relies on the twelve
    // codes of a group being consecutive.
    if (code > group.base && code <= group.base + 12) {
      return group.prefix + std::to_string(code - group.base);
    }
  }
  if (code >= 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "character " + std::to_string(code);
}

const char* ActionName(term::MouseEvent::Action action) {
  switch (action) {
    case term::MouseEvent::Action::Press:
      return "press";
    case term::MouseEvent::Action::Release:
      return "release";
    case term::MouseEvent::Action::Move:
      return "move";
    case term::MouseEvent::Action::WheelUp:
      return "wheel up";
    case term::MouseEvent::Action::WheelDown:
      return "wheel down";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

// Holds a full screen of cells in memory, row after row. The drawing methods change only these
// cells; nothing reaches the terminal until Show. The backend is held by reference and has to
// outlive every call to Show.
class DemoScreen {
 public:
  explicit DemoScreen(term::Backend& backend) : backend_(backend) {
    cells_.assign(term::kRows * term::kColumns, Cell{' ', 0x07});
  }

  void Put(int row, int column, std::string_view text, uint8_t attr) {
    // Text is cut at the right edge instead of running on into the next row. The row and the
    // starting column are not checked, so callers must pass positions on the screen.
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= term::kColumns; ++i) {
      At(row, column + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), attr};
    }
  }
  void PutLine(int row, std::string text, uint8_t attr) {
    // The resize both pads and cuts to the full width, so a shorter text wipes what a longer one
    // left on the row.
    text.resize(term::kColumns, ' ');
    Put(row, 1, text, attr);
  }
  // Rows and columns count from 1: row 2, column 3 is index kColumns + 2. There is no range check.
  Cell& At(int row, int column) { return cells_[(row - 1) * term::kColumns + (column - 1)]; }

  void Frame(int top, int left, int bottom, int right, uint8_t attr) {
    // The sides stop short of the corners, which are set separately below.
    for (int c = left + 1; c < right; ++c) At(top, c) = At(bottom, c) = Cell{0xCD, attr};
    for (int r = top + 1; r < bottom; ++r) At(r, left) = At(r, right) = Cell{0xBA, attr};
    At(top, left) = Cell{0xC9, attr};
    At(top, right) = Cell{0xBB, attr};
    At(bottom, left) = Cell{0xC8, attr};
    At(bottom, right) = Cell{0xBC, attr};
  }

  void Show() {
    // Sends all rows whether they changed or not. A row's cells lie next to each other, so the
    // address of its first cell serves for the whole run.
    for (int row = 1; row <= term::kRows; ++row) {
      backend_.WriteRun(row, 1, &At(row, 1), term::kColumns);
    }
    backend_.Flush();
  }

 private:
  term::Backend& backend_;
  std::vector<Cell> cells_;
};

// Draws what stays the same for the whole run, into the screen's cells only; the caller has to
// call Show. Rows 12 to 15 are left free for the lines main updates.
void DrawStatic(DemoScreen& screen, const term::NcursesBackend& backend) {
  screen.PutLine(1, "  Terminal check", 0x1F);
  screen.Frame(2, 1, 10, 80, 0x0B);
  screen.Put(3, 3, "Colours on black:", 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    // One hexadecimal digit per colour: 9 is "9", 10 is "A", 15 is "F". The label is three
    // characters wide, which matches the step of three columns.
    std::string label = colour < 10 ? std::string(1, static_cast<char>('0' + colour))
                                    : std::string(1, static_cast<char>('A' + colour - 10));
    screen.Put(3, 22 + colour * 3, "<" + label + ">", static_cast<uint8_t>(colour));
  }
  screen.Put(4, 3, "Backgrounds:", 0x07);
  for (int colour = 0; colour < 8; ++colour) {
    // The background sits in the bits above the low four, so background 7 with foreground 15 is
    // 0x7F. The loop ends at 7 because the next bit up is the blink bit, used in the line below.
    screen.Put(4, 22 + colour * 6, " bg" + std::to_string(colour) + " ",
               static_cast<uint8_t>(colour << 4 | 0x0F));
  }
  screen.Put(5, 3, "Blinking:", 0x07);
  screen.Put(5, 22, "BLINK", 0x8E);
  std::string depth = backend.colour_depth() == term::ColourDepth::Sixteen ? "16 colours"
                      : backend.colour_depth() == term::ColourDepth::Eight ? "8 colours"
                                                                           : "no colours";
  screen.Put(6, 3,
             "Terminal: " + depth + (backend.DrawsUtf8() ? ", UTF-8" : ", no UTF-8") +
                 (backend.HasMouse() ? ", mouse" : ", no mouse"),
             0x07);
  screen.Put(7, 3, "Shades and blocks:", 0x07);
  const uint8_t blocks[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFE, 0x07, 0x10, 0x11};
  // sizeof gives the number of entries only because each is a single byte; the two loops below
  // rely on the same.
  for (size_t i = 0; i < sizeof(blocks); ++i) {
    screen.At(7, 22 + static_cast<int>(i)) = Cell{blocks[i], 0x0E};
  }
  screen.Put(8, 3, "Single frame:", 0x07);
  const uint8_t single[] = {0xDA, 0xC4, 0xC2, 0xC4, 0xBF, 0xC3, 0xC5, 0xB4, 0xC0, 0xC1, 0xD9, 0xB3};
  for (size_t i = 0; i < sizeof(single); ++i) {
    screen.At(8, 22 + static_cast<int>(i)) = Cell{single[i], 0x0A};
  }
  screen.Put(9, 3, "Accents:", 0x07);
  const uint8_t accents[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85,
                             0x8E, 0x99, 0x9A, 0x9C, 0xE1, 0xE3};
  for (size_t i = 0; i < sizeof(accents); ++i) {
    screen.At(9, 22 + static_cast<int>(i)) = Cell{accents[i], 0x0F};
  }
  screen.Put(16, 3, "All 256 codes:", 0x07);
  for (int code = 0; code < 256; ++code) {
    // Four rows of 64 codes: code 200 goes to row 20, column 11, and code 1 to row 17, column 4,
    // the cell that Ctrl-Y alters.
    screen.At(17 + code / 64, 3 + code % 64) = Cell{static_cast<uint8_t>(code), 0x07};
  }
  screen.PutLine(25, " ^Q quit  ^R run a command  ^G beep  ^Y glyph  ^B block cursor  ^K crash",
                 0x70);
}

std::string MouseText(const term::MouseEvent& mouse) {
  return std::string("Mouse: ") + ActionName(mouse.action) + " button " +
         std::to_string(mouse.button) + " at row " + std::to_string(mouse.row) + ", column " +
         std::to_string(mouse.column);
}

// Appends a line, so a file used for several runs keeps the earlier ones and the newest entry is
// last. An empty path, meaning the option was not given, writes nothing.
void WriteFile(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::app);
  out << text << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string pid_file, log_file;
  int wait_ms = 1000;
  term::TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // An option that needs a value but comes last fails this test and ends in the usage message.
    if (argument == "--pid-file" && i + 1 < argc) {
      pid_file = argv[++i];
    } else if (argument == "--log" && i + 1 < argc) {
      log_file = argv[++i];
    } else if (argument == "--wait-ms" && i + 1 < argc) {
      // Text that is not a number counts as 0, and a negative number is raised to 0.
      wait_ms = std::max(0, std::atoi(argv[++i]));
    } else if (argument == "--no-mouse") {
      options.mouse = false;
    } else {
      std::fprintf(stderr, "usage: %s [--pid-file PATH] [--log PATH] [--no-mouse] [--wait-ms N]\n",
                   argv[0]);
      return 2;
    }
  }
  std::string error;
  // Opened only after the arguments are accepted, so the usage message goes to an untouched
  // terminal. Exit status 1 means the terminal could not be opened, 2 a wrong argument.
  std::unique_ptr<term::NcursesBackend> backend = term::NcursesBackend::Open(error, options);
  if (!backend) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Written only after Open has succeeded, so whoever finds the number here knows the terminal has
  // been opened.
  WriteFile(pid_file, std::to_string(getpid()));

  DemoScreen screen(*backend);
  DrawStatic(screen, *backend);
  screen.Put(12, 3, "Last key: (none yet)", 0x0F);
  screen.Show();
  bool block_cursor = false;
  // The cursor is set after Show has already flushed, so it needs a flush of its own.
  backend->SetCursor(12, 3, true, block_cursor);
  backend->Flush();

  std::string ending = "quit";
  int events = 0, resizes = 0, runs = 0;
  // A continue skips the counting and redrawing at the bottom, as for a read without an event; a
  // break goes through it. So Ctrl-Q is still counted and shown before the loop ends, while a
  // hang-up leaves at once without drawing.
  for (bool running = true; running;) {
    term::InputEvent event = backend->ReadEvent(wait_ms);
    switch (event.type) {
      case term::InputEvent::Type::None:
        backend->Flush();  // as a program does before each wait
        continue;
      case term::InputEvent::Type::HangUp:
        ending = "hang-up";
        running = false;
        continue;
      case term::InputEvent::Type::Resize:
        ++resizes;
        break;
      case term::InputEvent::Type::Refused:
        screen.PutLine(12, "  Last key: refused (no such character)", 0x0F);
        break;
      case term::InputEvent::Type::Mouse:
        screen.PutLine(13, "  " + MouseText(event.mouse), 0x0F);
        break;
      case term::InputEvent::Type::Key:
        screen.PutLine(
            12, "  Last key: " + KeyName(event.key) + " (" + std::to_string(event.key) + ")", 0x0F);
        if (event.key == key::Ctrl('Q')) running = false;
        if (event.key == key::Ctrl('G')) backend->Beep(880, 100);
        // Nothing sets the glyph back, so pressing Ctrl-Y again changes nothing more.
        if (event.key == key::Ctrl('Y')) screen.At(17, 4).glyph = U'\u2196';  // code 1
        // Takes effect at the SetCursor call after the redraw.
        if (event.key == key::Ctrl('B')) block_cursor = !block_cursor;
        if (event.key == key::Ctrl('K')) std::raise(SIGSEGV);
        if (event.key == key::Ctrl('R')) {
          // The cursor goes to the bottom row, and the flush sends this out before Suspend hands
          // the terminal over.
          backend->SetCursor(term::kRows, 1, true, false);
          backend->Flush();
          backend->Suspend();
          // Blocks until the command has read a line. Typing abc prints "got abc (3 characters)",
          // and tee appends the same text to the file named by DEMO_CHILD_NOTES, or to /dev/null
          // when that is unset or empty.
          int status = std::system(
              "printf 'CHILD-RAN, type a line: '; read -r line; "
              "echo \"got $line (${#line} characters)\" | tee -a "
              "\"${DEMO_CHILD_NOTES:-/dev/null}\"");
          (void)status;
          backend->Resume();
          ++runs;
        }
        break;
    }
    ++events;
    screen.PutLine(14,
                   "  Events: " + std::to_string(events) + "  Resizes: " + std::to_string(resizes) +
                       "  Commands run: " + std::to_string(runs),
                   0x07);
    // The request needs no drawing of its own, since Show sends every row anyway. The note stays
    // on row 15 once written, so it tells that a redraw was asked for at some time, not just now.
    if (backend->TakeFullRedrawRequest()) screen.PutLine(15, "  Full redraw done", 0x07);
    screen.Show();
    // Puts the cursor back on the key line after each redraw, also after Ctrl-R moved it to the
    // bottom row.
    backend->SetCursor(12, 3, true, block_cursor);
    backend->Flush();
  }
  // The backend is destroyed before the closing message is printed. The screen object still refers
  // to it, so nothing may be drawn from here on.
  backend.reset();
  WriteFile(log_file, "ended: " + ending);
  std::printf("Demo ended: %s\n", ending.c_str());
  return 0;
}
