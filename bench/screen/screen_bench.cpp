// Keystroke-to-terminal cost of the screen runtime on the headless terminal: a key that completes
// a field and moves to the next, a key that moves a table's bar, and opening and closing a
// full form window. Each iteration ends with the frame sent to the terminal.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"

namespace {

struct Wiring {
  Wiring() : terminal(&clock) {
    platform::SetClock(&clock);
    screen::AttachBackend(&terminal);
    input::Reset();
    screen::ClearEndingKeys();
  }
  ~Wiring() {
    screen::AttachBackend(nullptr);
    platform::SetClock(nullptr);
  }
  platform::TestClock clock;
  term::HeadlessBackend terminal;
};

screen::FormLayout EntryForm(std::string (&texts)[6]) {
  screen::FormLayout layout;
  layout.row = 3;
  layout.column = 5;
  layout.height = 18;
  layout.width = 70;
  layout.attr = 0x3F;
  layout.decorations.push_back(
      screen::FrameBox{screen::Rect{1, 1, 18, 70}, screen::BoxStyle::Double, 0});
  for (int i = 0; i < 6; ++i) {
    layout.decorations.push_back(
        screen::FixedText{3 + 2 * i, 4, "Caption " + std::to_string(i), 0});
    layout.fields.push_back(
        screen::EntryField(3 + 2 * i, 20, "@S40", screen::BindText(texts[i], 40), 0x3E, 0x70));
  }
  return layout;
}

void BM_KeyThatMovesToTheNextField(benchmark::State& state) {
  Wiring w;
  std::string texts[6];
  screen::OpenForm form(EntryForm(texts));
  form.Display();
  screen::Current().Present();
  w.terminal.ResetCounters();
  int64_t keys = 0;
  for (auto _ : state) {
    // The key comes from the terminal, so the frame is sent before each read, as in a program.
    w.terminal.PushKey(key::Down);
    form.Accept();
    ++keys;
  }
  state.counters["cells_per_key"] = benchmark::Counter(
      static_cast<double>(w.terminal.cells_written()) / static_cast<double>(keys));
}
BENCHMARK(BM_KeyThatMovesToTheNextField);

void BM_TypedCharacterAndCompletion(benchmark::State& state) {
  Wiring w;
  std::string texts[6];
  screen::OpenForm form(EntryForm(texts));
  form.Display();
  for (auto _ : state) {
    w.terminal.PushKey('a');
    w.terminal.PushKey(key::Enter);
    form.Accept();
  }
}
BENCHMARK(BM_TypedCharacterAndCompletion);

void BM_KeyThatMovesTheTableBar(benchmark::State& state) {
  Wiring w;
  int row = 1;
  screen::FormLayout layout;
  layout.height = 25;
  layout.width = 80;
  screen::PointRows rows;
  rows.height = 17;
  rows.width = 20;
  rows.row_text = [](int r) { return " 1/05/93  7:00pm " + std::to_string(r); };
  rows.row_count = [] { return 17; };
  layout.fields = {screen::PointField(7, 2, rows, screen::BindNumber(row))};
  screen::OpenForm form(layout);
  form.Display();
  screen::Current().Present();
  w.terminal.ResetCounters();
  int64_t keys = 0;
  int step = key::Down;
  for (auto _ : state) {
    // The bar walks down and up inside the page; a plain key then ends the step.
    if (row == 17) step = key::Up;
    if (row == 1) step = key::Down;
    w.terminal.PushKey(step);
    w.terminal.PushKey('x');
    form.Accept();
    ++keys;
  }
  state.counters["cells_per_key"] = benchmark::Counter(
      static_cast<double>(w.terminal.cells_written()) / static_cast<double>(keys));
}
BENCHMARK(BM_KeyThatMovesTheTableBar);

void BM_OpenDrawAndCloseAWindow(benchmark::State& state) {
  Wiring w;
  std::string texts[6];
  for (auto _ : state) {
    {
      screen::OpenForm form(EntryForm(texts));
      form.Display();
      screen::Current().Present();
    }
    screen::Current().Present();
  }
}
BENCHMARK(BM_OpenDrawAndCloseAWindow);

void BM_PresentWithNothingChanged(benchmark::State& state) {
  Wiring w;
  screen::Current().Present();
  for (auto _ : state) screen::Current().Present();
}
BENCHMARK(BM_PresentWithNothingChanged);

}  // namespace

BENCHMARK_MAIN();
