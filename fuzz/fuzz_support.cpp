/*
 * Gives the fuzz targets their files and their way to stop: both forms of WriteFile end in the
 * string_view one, and a refused write goes through Fail, which aborts the process.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace fuzz {

const std::string& ScratchFolder() {
  // A static: the folder goes with everything in it when the process exits.
  static const test_support::ScratchFolder folder("fuzz-scratch");
  return folder.path();
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps, since a failed open leaves the stream in a failed state and write
  // then does nothing.
  if (!out) Fail("cannot write " + path);
}

std::string ReadFile(const std::string& path) { return test_support::ReadWholeFile(path); }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

void Fail(std::string_view what) {
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz
