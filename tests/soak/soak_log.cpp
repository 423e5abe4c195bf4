/*
 * Turns soak events into bar-separated lines and back, refusing a line without its closing mark so
 * that half-written values are not taken for real ones. FormatLine adds a line end, which must be
 * taken off before ParseLine.
 */
#include "soak_log.h"

#include <time.h>

#include <charconv>

namespace soak {

std::string FormatLine(std::string_view kind, int64_t time_ns, std::string_view station,
                       const std::vector<std::string>& fields) {
  std::string line(kind);
  line += '|';
  line += std::to_string(time_ns);
  line += '|';
  line += station;
  for (const std::string& field : fields) {
    line += '|';
    line += field;
  }
  line += "|.\n";  // the closing mark tells a whole line from one cut short
  return line;
}

std::optional<LogLine> ParseLine(std::string_view line) {
  if (!line.ends_with("|.")) return std::nullopt;
  // With the mark gone the last field runs to the end of the text, so an empty one is kept.
  line.remove_suffix(2);
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    parts.emplace_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  LogLine parsed;
  parsed.kind = parts[0];
  auto [end, error] =
      std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), parsed.time_ns);
  // The digits must fill the whole part, so 4x is refused, not read as 4.
  if (error != std::errc() || end != parts[1].data() + parts[1].size()) return std::nullopt;
  parsed.station = parts[2];
  parsed.fields.assign(parts.begin() + 3, parts.end());
  return parsed;
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace soak
