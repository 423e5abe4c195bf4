// Every state a power cut can leave after each recorded event, opened as a program opens it and
// checked: the tests of what a cut does to a change, a run or an import share this loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/store/power_cut.h"
#include "tests/store/promise_check.h"
#include "tests/store/store_fixture.h"

namespace store_test {

struct CutCheck {
  size_t first_cut = 0;  // cuts before this event are not tried
  // What is wrong with the file just opened ("" when nothing; rebuilt: the open had to rebuild).
  std::function<std::string(size_t cut, store::RecordFile& file, bool rebuilt)> opened;
  // What is wrong in the folder once the file is closed again, before it is verified.
  std::function<std::string(const std::string& path)> closed;
  // What was under way at the cut, for the failure's text.
  std::function<std::string(size_t cut)> where;
};

// Tries every state of every cut from check.first_cut on: opens TAPES.DAT as a program does, asks
// check.opened, closes it, asks check.closed, verifies it. A cut's first problem fails the test;
// after three such cuts it stops. Returns how many states it tried.
inline size_t CheckEveryCut(const DiskSnapshot& snapshot, const std::vector<DiskEvent>& events,
                            const CutCheck& check) {
  size_t states = 0;
  int failures = 0;
  for (size_t cut = check.first_cut; cut <= events.size() && failures < 3; ++cut) {
    for (const DiskState& state :
         StatesAfterCut(snapshot, events, cut, static_cast<uint32_t>(cut))) {
      ++states;
      ScratchFolder folder("store-test", MemoryRoot());
      WriteState(state, folder.path());
      const std::string path = folder.File("TAPES.DAT");
      store::RecordFile file(path, TapesDecl());
      bool rebuilt = false;
      std::string problem = OpenAsAProgramDoes(file, &rebuilt);
      if (problem.empty() && check.opened) problem = check.opened(cut, file, rebuilt);
      const store::Status closed = file.Close();
      if (problem.empty() && !closed.ok()) problem = "close: " + closed.ToString();
      if (problem.empty() && check.closed) problem = check.closed(path);
      if (problem.empty()) problem = VerifyComplaint(path);
      if (!problem.empty()) {
        ADD_FAILURE() << "cut after event " << cut << " of " << events.size()
                      << (check.where ? " (" + check.where(cut) + ")" : std::string()) << ": "
                      << problem;
        ++failures;
        break;
      }
    }
  }
  return states;
}

}  // namespace store_test
