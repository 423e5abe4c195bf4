/*
 * Answers queries about variables, program folder, free memory and pauses, from the live process
 * or from a copy held in memory. Callers reach the object `current` points to through
 * CurrentEnvironment, and SetEnvironment swaps that pointer. Only the address is kept, so an
 * installed environment must stay alive until another takes its place.
 */
#include "platform/dos/environment.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/dos/program_folder.h"

extern char** environ;

namespace dos {
namespace {

// MemAvailable from /proc/meminfo; the free physical pages where the kernel does not say.
int64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  int64_t kilobytes = 0;
  std::string unit;
  // Each pass takes a label, a number and a unit: "MemAvailable: 2048 kB" gives 2048 * 1024 =
  // 2097152 bytes. The loop ends at the first text that does not fit this pattern.
  while (meminfo >> name >> kilobytes >> unit) {
    if (name == "MemAvailable:") return kilobytes * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a figure it cannot tell, and the answer is then 0, not a negative
  // product.
  return pages > 0 && page_size > 0 ? int64_t{pages} * page_size : 0;
}

std::vector<std::string> ProcessVariables() {
  std::vector<std::string> all;
  for (char** entry = environ; entry && *entry; ++entry) all.emplace_back(*entry);
  return all;
}

class SystemEnvironment : public Environment {
 public:
  std::optional<std::string> Variable(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }
  std::vector<std::string> Variables() const override { return ProcessVariables(); }
  std::string ProgramFolder() const override { return RunningProgramFolder(); }
  // The idle loop asks before every key; the figure is read again at most every few seconds.
  int64_t FreeMemoryBytes() const override {
    auto now = std::chrono::steady_clock::now();
    // The flag forces the first reading. After that, a figure read at second 10 is handed out
    // until second 15.
    if (!free_memory_read_ || now - free_memory_read_at_ >= kFreeMemoryMaxAge) {
      free_memory_ = AvailableMemory();
      free_memory_read_at_ = now;
      free_memory_read_ = true;
    }
    return free_memory_;
  }
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

 private:
  static constexpr std::chrono::seconds kFreeMemoryMaxAge{5};
  mutable bool free_memory_read_ = false;
  mutable std::chrono::steady_clock::time_point free_memory_read_at_{};
  mutable int64_t free_memory_ = 0;
};

SystemEnvironment system_environment;
Environment* current = &system_environment;

}  // namespace

Environment& CurrentEnvironment() { return *current; }
void SetEnvironment(Environment* environment) {
  current = environment ? environment : &system_environment;
}

TestEnvironment::TestEnvironment()
    : program_folder_(RunningProgramFolder()), free_memory_(AvailableMemory()) {
  for (const std::string& entry : ProcessVariables()) {
    // Splits at the first '=', so "A=b=c" becomes A with the value "b=c". An entry without '=' is
    // skipped.
    size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    variables_[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
}

std::optional<std::string> TestEnvironment::Variable(const std::string& name) const {
  auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> TestEnvironment::Variables() const {
  std::vector<std::string> all;
  for (const auto& [name, value] : variables_) all.push_back(name + "=" + value);
  return all;
}

}  // namespace dos
