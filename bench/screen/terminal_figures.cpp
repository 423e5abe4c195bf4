// Two figures of the screen runtime on a real terminal:
//  - idle: processor time used while a form waits for a key for N seconds, with an idle
//    procedure that loops on the key-waiting test the way the programs' idle procedure does;
//  - keystroke: the time from a key's arrival from the terminal to the flush of the frame it
//    caused (keys that move from field to field, typed from outside, e.g. by tui-run).
// Usage: screen_terminal_figures IDLE_SECONDS REPORT_FILE
// The form ends by itself after IDLE_SECONDS of idling plus any keys; Esc ends it at once.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/screen/real_terminal.h"
#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Passes everything to the real backend and times key arrival to the next flush.
class TimingBackend : public term::Backend {
 public:
  explicit TimingBackend(term::Backend& inner) : inner_(inner) {}
  void WriteRun(int row, int column, const term::Cell* cells, int count) override {
    inner_.WriteRun(row, column, cells, count);
    cells_ += count;
  }
  void SetCursor(int row, int column, bool visible, bool block) override {
    inner_.SetCursor(row, column, visible, block);
  }
  void Flush() override {
    inner_.Flush();
    if (key_pending_) {
      const auto elapsed = SteadyClock::now() - key_time_;
      latencies_us_.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
      key_pending_ = false;
    }
  }
  term::InputEvent ReadEvent(int timeout_ms) override {
    term::InputEvent event = inner_.ReadEvent(timeout_ms);
    if (event.type == term::InputEvent::Type::Key) {
      key_time_ = SteadyClock::now();
      key_pending_ = true;
    }
    return event;
  }
  void Beep(int frequency, int duration_ms) override { inner_.Beep(frequency, duration_ms); }
  void Suspend() override { inner_.Suspend(); }
  void Resume() override { inner_.Resume(); }
  bool HasMouse() const override { return inner_.HasMouse(); }
  bool DrawsUtf8() const override { return inner_.DrawsUtf8(); }
  bool TakeFullRedrawRequest() override { return inner_.TakeFullRedrawRequest(); }

  std::vector<double> latencies_us_;
  long cells_ = 0;

 private:
  term::Backend& inner_;
  SteadyClock::time_point key_time_;
  bool key_pending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int idle_seconds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 10;
  const std::string report = argc > 2 ? argv[2] : "screen_terminal_figures.txt";
  std::string error;
  std::unique_ptr<term::Backend> terminal = OpenRealTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  TimingBackend timing(*terminal);
  screen::AttachBackend(&timing);

  std::string texts[6];
  screen::FormLayout layout;
  layout.row = 3;
  layout.column = 5;
  layout.height = 18;
  layout.width = 70;
  layout.attr = 0x3F;
  layout.decorations.push_back(
      screen::FrameBox{screen::Rect{1, 1, 18, 70}, screen::BoxStyle::Double, 0});
  layout.decorations.push_back(screen::FixedText{1, 3, " Idle and keystroke figures ", 0x0F});
  for (int i = 0; i < 6; ++i) {
    layout.decorations.push_back(screen::FixedText{3 + 2 * i, 4, "Field " + std::to_string(i), 0});
    layout.fields.push_back(
        screen::EntryField(3 + 2 * i, 20, "@S40", screen::BindText(texts[i], 40), 0x3E, 0x70));
  }
  screen::OpenForm form(layout);
  form.Display();

  // The idle procedure: loops until a key is waiting; after the idle time it ends the run.
  double idle_processor = 0, idle_wall = 0;
  bool idle_measured = false;
  const auto idle_start = SteadyClock::now();
  const double processor_start = ProcessorSeconds();
  input::SetIdleProcedure(
      [&] {
        while (!input::KeyWaiting()) {
          const double wall =
              std::chrono::duration<double>(SteadyClock::now() - idle_start).count();
          if (!idle_measured && wall >= idle_seconds) {
            idle_measured = true;
            idle_wall = wall;
            idle_processor = ProcessorSeconds() - processor_start;
            input::StuffKey(key::Esc);
          }
        }
      },
      0);
  try {
    do {
      form.Accept();
    } while (input::CurrentKeyCode() != key::Esc);
  } catch (const input::EndOfInput&) {
  }
  screen::AttachBackend(nullptr);
  terminal.reset();

  std::vector<double> keys = timing.latencies_us_;
  std::sort(keys.begin(), keys.end());
  FILE* out = std::fopen(report.c_str(), "w");
  if (out == nullptr) return 1;
  if (idle_measured) {
    std::fprintf(out, "idle: %.4f s processor over %.1f s waiting = %.3f%% of one core\n",
                 idle_processor, idle_wall, 100.0 * idle_processor / idle_wall);
  }
  if (!keys.empty()) {
    std::fprintf(out, "keystroke to flushed frame: %zu keys, median %.1f us, max %.1f us\n",
                 keys.size(), keys[keys.size() / 2], keys.back());
  }
  std::fclose(out);
  return 0;
}
