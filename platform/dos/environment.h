// What the DOS services read from the outside world: environment variables, the programs' own
// folder, free memory, and pauses. The system environment is in force unless a test installs
// another, so tests can point PRN, PATH and COMSPEC anywhere and count sleeps without waiting.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dos {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of a variable; nullopt when it is not set.
  virtual std::optional<std::string> Variable(const std::string& name) const = 0;
  // Every variable as "NAME=value", for a child's environment.
  virtual std::vector<std::string> Variables() const = 0;
  // The folder the running program was started from (no trailing slash); "" when unknown.
  virtual std::string ProgramFolder() const = 0;
  // Bytes of memory available to programs.
  virtual int64_t FreeMemoryBytes() const = 0;
  // Gives up the processor for about ms milliseconds.
  virtual void SleepMs(int ms) = 0;
};

// The environment in force (the system's unless a test installed another).
Environment& CurrentEnvironment();
// Installs an environment; nullptr goes back to the system's. The caller keeps ownership.
void SetEnvironment(Environment* environment);

// The free memory query of the programs: bytes available, from the environment in force.
inline int64_t FreeMemory() { return CurrentEnvironment().FreeMemoryBytes(); }

// An environment held in memory: starts as a copy of the system's variables and program folder,
// and records sleeps instead of sleeping.
class TestEnvironment : public Environment {
 public:
  TestEnvironment();
  std::optional<std::string> Variable(const std::string& name) const override;
  std::vector<std::string> Variables() const override;
  std::string ProgramFolder() const override { return program_folder_; }
  int64_t FreeMemoryBytes() const override { return free_memory_; }
  void SleepMs(int ms) override { slept_ms_.push_back(ms); }

  void Set(const std::string& name, const std::string& value) { variables_[name] = value; }
  void Unset(const std::string& name) { variables_.erase(name); }
  void SetProgramFolder(std::string folder) { program_folder_ = std::move(folder); }
  void SetFreeMemory(int64_t bytes) { free_memory_ = bytes; }
  const std::vector<int>& SleptMs() const { return slept_ms_; }

 private:
  std::map<std::string, std::string> variables_;
  std::string program_folder_;
  int64_t free_memory_ = 0;
  std::vector<int> slept_ms_;
};

}  // namespace dos
