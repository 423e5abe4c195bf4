// Another station on the same folder: a child process that works on the record files while the
// test's program waits for keys, as a second computer on the network would.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sermora_test {

// Runs work in a forked child process and waits for it; work returns false to report failure.
inline void InAnotherProcess(const std::function<bool()>& work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace sermora_test
