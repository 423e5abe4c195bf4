// What the fuzz targets share: a private scratch folder for the files a target writes, and a
// way to stop with a clear message when a property fails (libFuzzer then keeps the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// A folder of this process's own, made once (in the temporary folder) and removed at exit.
const std::string& ScratchFolder();

// Writes bytes to path, replacing it. Aborts when the system refuses: without the file the
// target would test nothing.
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
// Removes path; a missing file is fine.
void RemoveFile(const std::string& path);

// Prints what went wrong and aborts, so the fuzzer records the input as a finding.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool condition, std::string_view what) {
  if (!condition) Fail(what);
}

}  // namespace fuzz
