/*
 * Interprets a stream of printer codes and collects its text as runs, each with a position and a
 * style. InterpretStream walks the bytes once and turns them into calls on a Printer, which keeps
 * the head position, margin, pitch and style between calls; Finish then measures the runs. The
 * first unknown or cut-off code ends the work with an offset and a reason, and the runs gathered
 * up to there are not handed back.
 */
#include "platform/escp/escp_interpreter.h"

#include <algorithm>

namespace escp {
namespace {

constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kSi = 15;
constexpr uint8_t kDc2 = 18;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kDel = 127;

constexpr const char* kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// "byte 12 (FF)", "byte 120 ('x')", "byte 200".
std::string NameOf(uint8_t byte) {
  std::string name = "byte " + std::to_string(byte);
  if (byte < 32) return name + " (" + kControlNames[byte] + ")";
  if (byte == kDel) return name + " (DEL)";
  if (byte < kDel) return name + " ('" + std::string(1, static_cast<char>(byte)) + "')";
  return name;
}

class Printer {
 public:
  void Print(uint8_t byte, size_t offset) {
    const int advance = Advance();
    TextRun* run = paper_.runs.empty() ? nullptr : &paper_.runs.back();
    // A byte joins the last run only when it lands exactly where that run ends, on the same line
    // and in the same style. With an advance of 12, a run of three characters from x 0 ends at 36:
    // a byte at 36 joins it, one at 40 starts a new run.
    const bool continues = run != nullptr && run->form == line_ / kLinesPerForm &&
                           run->line == line_ % kLinesPerForm &&
                           run->x + run->advance * static_cast<int>(run->text.size()) == x_ &&
                           run->advance == advance && run->emphasized == emphasized_ &&
                           run->condensed == condensed_;
    if (!continues) {
      TextRun fresh;
      fresh.form = line_ / kLinesPerForm;
      fresh.line = line_ % kLinesPerForm;
      fresh.x = x_;
      fresh.advance = advance;
      fresh.condensed = condensed_;
      fresh.emphasized = emphasized_;
      // The offset of the run's first byte; bytes that join later do not change it.
      fresh.offset = offset;
      paper_.runs.push_back(std::move(fresh));
      run = &paper_.runs.back();
    }
    run->text.push_back(static_cast<char>(byte));
    x_ += advance;
  }

  // The paper does not move, so what is printed next can overstrike the same line.
  void CarriageReturn() { x_ = margin_; }
  void LineFeed() {
    ++line_;
    // A line feed returns the head as well, so LF alone and CR LF end in the same place.
    x_ = margin_;
  }
  // The margin counts columns of the pitch in force, condensed or not.
  void SetLeftMargin(uint8_t columns) {
    // Stored as a distance, so a later change of pitch leaves the margin where it is.
    margin_ = columns * (elite_ ? kEliteAdvance : kPicaAdvance);
    // A head left of the new margin moves to it; one already beyond it stays until the next CR or
    // LF.
    x_ = std::max(x_, margin_);
  }
  void SetElite(bool elite) { elite_ = elite; }
  void SetCondensed(bool condensed) { condensed_ = condensed; }
  void SetEmphasized(bool emphasized) { emphasized_ = emphasized; }
  // Back to the power-on state; the paper stays where it is.
  void Reset() {
    // x_ is left alone too, so the zero margin shows only after the next CR or LF.
    margin_ = 0;
    elite_ = condensed_ = emphasized_ = false;
  }

  PrintedPaper Finish() {
    // Starting at -1 makes paper without runs count as 0 printed forms.
    int last_form = -1;
    bool first = true;
    for (const TextRun& run : paper_.runs) {
      last_form = std::max(last_form, run.form);
      const int right = run.x + run.advance * static_cast<int>(run.text.size());
      paper_.left_edge = first ? run.x : std::min(paper_.left_edge, run.x);
      paper_.right_edge = std::max(paper_.right_edge, right);
      first = false;
    }
    // Rounds up: 1 line feed uses one form, and so do exactly kLinesPerForm of them. The next form
    // counts only once the paper moves further or, through last_form, something is printed on it.
    const int forms_moved = (line_ + kLinesPerForm - 1) / kLinesPerForm;
    paper_.forms = std::max(last_form + 1, forms_moved);
    // The paper is moved out, so the Printer is finished after this call.
    return std::move(paper_);
  }

 private:
  int Advance() const {
    // Condensed and elite are separate switches, so ending condensed brings back whichever pitch
    // was chosen, even if it changed meanwhile.
    if (condensed_) return elite_ ? kCondensedEliteAdvance : kCondensedPicaAdvance;
    return elite_ ? kEliteAdvance : kPicaAdvance;
  }

  PrintedPaper paper_;
  int line_ = 0;  // from the top of the paper
  int x_ = 0;
  int margin_ = 0;
  bool elite_ = false;
  bool condensed_ = false;
  bool emphasized_ = false;
};

Interpretation Refused(size_t offset, std::string reason) {
  Interpretation refused;
  refused.ok = false;
  refused.failed_at = offset;
  refused.reason = std::move(reason);
  return refused;
}

}  // namespace

Interpretation InterpretStream(std::string_view stream) {
  Printer printer;
  // The cast matters where char is signed: bytes from 128 up would turn negative and fail the test
  // for printable bytes.
  const auto byte_at = [&stream](size_t offset) { return static_cast<uint8_t>(stream[offset]); };
  for (size_t offset = 0; offset < stream.size(); ++offset) {
    const uint8_t byte = byte_at(offset);
    if (byte >= 32 && byte != kDel) {
      printer.Print(byte, offset);
      continue;
    }
    switch (byte) {
      case kCr:
        printer.CarriageReturn();
        continue;
      case kLf:
        printer.LineFeed();
        continue;
      case kSi:
        printer.SetCondensed(true);
        continue;
      case kDc2:
        printer.SetCondensed(false);
        continue;
      case kEsc:
        // Only ESC leaves the switch this way; the other known controls are complete and continue
        // with the next byte.
        break;
      default:
        return Refused(offset, "unknown control " + NameOf(byte) + " at offset " +
                                   std::to_string(offset));
    }
    // A sequence cut off by the end of the stream is reported at its ESC, an unknown command at
    // the command byte.
    const size_t esc_offset = offset;
    if (++offset == stream.size()) {
      return Refused(esc_offset, "ESC at offset " + std::to_string(esc_offset) +
                                     " has no command after it (the stream ends)");
    }
    const uint8_t command = byte_at(offset);
    switch (command) {
      case 'l':
        if (++offset == stream.size()) {
          return Refused(esc_offset, "ESC l at offset " + std::to_string(esc_offset) +
                                         " has no column after it (the stream ends)");
        }
        // The byte after ESC l is taken as a number whatever its value, so a 10 here means ten
        // columns and not a line feed.
        printer.SetLeftMargin(byte_at(offset));
        break;
      case 'M':
        printer.SetElite(true);
        break;
      case 'P':
        printer.SetElite(false);
        break;
      case kSi:
        printer.SetCondensed(true);
        break;
      case 'E':
        printer.SetEmphasized(true);
        break;
      case 'F':
        printer.SetEmphasized(false);
        break;
      case '@':
        printer.Reset();
        break;
      default:
        return Refused(offset, "unknown command ESC " + NameOf(command) + " at offset " +
                                   std::to_string(offset));
    }
  }
  Interpretation done;
  done.paper = printer.Finish();
  return done;
}

}  // namespace escp
