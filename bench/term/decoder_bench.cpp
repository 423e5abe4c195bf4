// Decoding speed of the terminal input: typing, cursor and function keys, and a stream of
// mouse motion reports (what any-motion tracking sends while the pointer moves).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/term/bytes/input_decoder.h"

namespace {

// Appends whole pieces, so no escape sequence is cut; the result may run past total by less than
// one piece. The piece must not be empty, or the loop never ends.
std::string Repeated(const std::string& piece, size_t total) {
  std::string text;
  while (text.size() < total) text += piece;
  return text;
}

void DecodeStream(benchmark::State& state, const std::string& stream) {
  term::InputDecoder decoder;
  std::vector<term::InputEvent> events;
  // Room for one event per byte, taken before timing starts; clear() keeps that capacity for the
  // next iteration.
  events.reserve(stream.size());
  size_t decoded = 0;
  for (auto _ : state) {
    events.clear();
    size_t used = decoder.Decode(stream, false, events);
    benchmark::DoNotOptimize(used);
    decoded += events.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  // kIsRate divides the value by elapsed time, so the events are summed over all iterations.
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}

void BM_DecodeTyping(benchmark::State& state) {
  DecodeStream(state, Repeated("Sunday morning service, tape 12 of 14\r\t", 4096));
}
BENCHMARK(BM_DecodeTyping);

void BM_DecodeCursorAndFunctionKeys(benchmark::State& state) {
  DecodeStream(state, Repeated("\x1b[A\x1b[1;5H\x1b[6~\x1bOk\x1b[15;2~\x1bOP\x1b[Z\x1bt", 4096));
}
BENCHMARK(BM_DecodeCursorAndFunctionKeys);

void BM_DecodeMouseMotion(benchmark::State& state) {
  std::string stream;
  for (int i = 0; stream.size() < 4096; ++i) {
    // Columns run from 1 to 80 and rows from 1 to 25, so successive reports differ: i = 80 gives
    // column 1, row 6.
    stream += "\x1b[<35;" + std::to_string(1 + i % 80) + ";" + std::to_string(1 + i % 25) + "M";
  }
  DecodeStream(state, stream);
}
BENCHMARK(BM_DecodeMouseMotion);

void BM_DecodeUtf8Text(benchmark::State& state) {
  // Mixes ASCII with two-byte and three-byte UTF-8 characters.
  DecodeStream(state, Repeated("Pr\xC3\xA9sence \xC3\xA0 l'\xC3\xA9glise \xE2\x96\x91", 4096));
}
BENCHMARK(BM_DecodeUtf8Text);

}  // namespace

BENCHMARK_MAIN();
