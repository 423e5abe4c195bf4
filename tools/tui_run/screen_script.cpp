/*
 * Reads a script line by line and carries out each step on the terminal before reading the next.
 * RunScript splits a line into words to find the step, and goes back to the raw line where blanks
 * in the text matter. A malformed step or a wait in vain ends the run at once with its own status,
 * and steps already done stay done. Snapshots and complaints go to two streams, which the helpers
 * flush so that their order holds when both lead to the same place.
 */
#include "screen_script.h"

#include <chrono>
#include <cstdlib>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tui_run {
namespace {

using test_support::TmuxTerminal;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// What follows the step's name on its line, as written (inner and trailing blanks kept).
std::string Argument(const std::string& line, const std::string& verb) {
  // For "  type  ls" the result is " ls": the indent and one blank after the name go, the second
  // blank stays. A bare "snap" has no blank after it and gives "".
  size_t at = line.find(verb + " ");
  return at == std::string::npos ? "" : line.substr(at + verb.size() + 1);
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<double> Seconds(const std::string& text) {
  // strtod alone would also take signs, exponents, "inf" and leading blanks; this check keeps them
  // out.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  double seconds = std::strtod(text.c_str(), &end);
  // Catches what the character check lets through, such as "." or "1.2.3".
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return seconds;
}

std::optional<int> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::atoi(text.c_str());
}

std::chrono::milliseconds Milliseconds(double seconds) {
  // Fractions of a millisecond are cut off: 1.5 gives 1500, 0.0005 gives 0.
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

void Snapshot(const TmuxTerminal& terminal, bool with_escapes, const std::string& label,
              std::ostream& out) {
  out << "----- " << (label.empty() ? "screen" : label) << " -----\n";
  std::optional<std::string> screen = terminal.Capture(with_escapes);
  // No capture means there is no session left to show; that is printed as a result and does not
  // fail the step.
  out << (screen ? *screen : "(session ended)\n");
  out.flush();
}

// How long a step waits for text: a number at the end of it, after a blank (taken off the
// text), or the default.
std::chrono::milliseconds Patience(std::string& text) {
  double seconds = kDefaultExpectSeconds;
  // "expect Saved 5" waits 5 s for "Saved". A text that itself ends in a number needs the time
  // written out: "expect Page 2" looks for "Page" for 2 s, "expect Page 2 15" looks for "Page 2"
  // for 15 s. A lone "42" has no blank before it and is the text.
  size_t blank = text.rfind(' ');
  if (blank != std::string::npos) {
    if (std::optional<double> given = Seconds(text.substr(blank + 1))) {
      seconds = *given;
      text.erase(blank);
    }
  }
  return Milliseconds(seconds);
}

// A step that waited in vain: what it waited for, and the screen as it was then.
int FailedStep(const std::string& verb, const std::string& what, const TmuxTerminal& terminal,
               bool with_escapes, std::ostream& out, std::ostream& errors) {
  // Output so far goes out before the complaint, and the complaint before the snapshot that shows
  // the screen it is about.
  out.flush();
  errors << verb << " failed: " << what << "\n";
  errors.flush();
  Snapshot(terminal, with_escapes, "at failed " + verb, out);
  return kExpectedTextMissing;
}

// Unlike a failed wait, this prints no snapshot; the caller returns its status directly.
int BadStep(const std::string& message, std::ostream& out, std::ostream& errors) {
  out.flush();
  errors << "tui-run: " << message << "\n";
  return kBadUse;
}

}  // namespace

int RunScript(std::istream& script, const TmuxTerminal& terminal, bool with_escapes,
              std::ostream& out, std::ostream& errors) {
  for (std::string line; std::getline(script, line);) {
    // The cut is made wherever '#' stands, so text to type or expect cannot contain one. Without a
    // '#', find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    if (verb == "keys") {
      // A bare "keys" does nothing.
      if (words.size() > 1) terminal.Keys({words.begin() + 1, words.end()});
    } else if (verb == "type") {
      terminal.Type(Argument(line, verb));
    } else if (verb == "wait") {
      std::optional<double> seconds = words.size() == 2 ? Seconds(words[1]) : std::nullopt;
      if (!seconds) return BadStep("wait needs a number of seconds: " + line, out, errors);
      std::this_thread::sleep_for(Milliseconds(*seconds));
    } else if (verb == "click") {
      // The word count is tested before the words are read, so "click 3" ends as a bad step and
      // does not read past the end of the list.
      std::optional<int> row = words.size() >= 3 ? Number(words[1]) : std::nullopt;
      std::optional<int> column = words.size() >= 3 ? Number(words[2]) : std::nullopt;
      std::string kind = words.size() >= 4 ? words[3] : "";
      if (!row || !column || words.size() > 4 ||
          (kind != "" && kind != "right" && kind != "double")) {
        return BadStep("click needs ROW COL [right|double]: " + line, out, errors);
      }
      if (kind == "double") {
        terminal.DoubleClick(*row, *column);
      } else {
        terminal.Click(*row, *column,
                       kind == "right" ? TmuxTerminal::Button::Right : TmuxTerminal::Button::Left);
      }
    } else if (verb == "expect" || verb == "gone") {
      std::string text = Argument(line, verb);
      std::chrono::milliseconds patience = Patience(text);
      bool seen = verb == "expect" ? terminal.WaitFor(text, patience)
                                   : terminal.WaitForGone(text, patience);
      if (!seen) return FailedStep(verb, text, terminal, with_escapes, out, errors);
    } else if (verb == "ended") {
      // Trimming lets "ended 5 # done" be read as 5, since cutting the comment leaves a blank
      // behind. Nothing at all means the default wait, while other text that is not a number is a
      // bad step.
      std::string seconds = Trimmed(Argument(line, verb));
      std::optional<double> given =
          seconds.empty() ? std::optional<double>(kDefaultExpectSeconds) : Seconds(seconds);
      if (!given) {
        return BadStep("ended takes a number of seconds or nothing: " + line, out, errors);
      }
      if (!terminal.WaitForProgramEnd(Milliseconds(*given))) {
        return FailedStep(verb, "the program still runs", terminal, with_escapes, out, errors);
      }
    } else if (verb == "snap") {
      Snapshot(terminal, with_escapes, Trimmed(Argument(line, verb)), out);
    } else if (verb == "quit") {
      // Later lines are not read, but the final snapshot is still printed and the status is kDone.
      break;
    } else {
      return BadStep("unknown step: " + verb, out, errors);
    }
  }
  Snapshot(terminal, with_escapes, "final", out);
  return kDone;
}

}  // namespace tui_run
