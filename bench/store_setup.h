// A benchmark's set-up that the store refuses leaves nothing worth measuring: the run stops with
// the store's cause instead of timing a file that is not there.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/store/status.h"

inline void RequireStore(const store::Status& status, const char* what) {
  if (status.ok()) return;
  std::fprintf(stderr, "%s: %s\n", what, status.ToString().c_str());
  std::exit(1);
}
