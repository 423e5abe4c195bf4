// The soak's view into a station's changes: a file system that passes every call on and notes,
// in a page shared with the soak (the file CONTROL in the station's folder), whether the station
// is in the middle of a change (a data file's header written with its in-progress mark, not yet
// written clean). When the soak asks for it, the station stops itself (SIGSTOP) at its next
// write inside a change, so that the soak's kill lands there.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace soak {

// The shared page: what the soak asks and what the station says.
struct ChangeControl {
  volatile uint32_t stop_inside_a_change;  // set by the soak
  volatile uint32_t inside_a_change;       // kept by the station
  volatile uint32_t stopped_inside;        // set by the station as it stops
};

// Maps the control page of path (made by the soak, at least a page long); nullptr when absent.
inline ChangeControl* MapChangeControl(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return page == MAP_FAILED ? nullptr : static_cast<ChangeControl*>(page);
}

// Puts the watching file system in force for this process, reporting into control.
void WatchChanges(ChangeControl* control);

}  // namespace soak
