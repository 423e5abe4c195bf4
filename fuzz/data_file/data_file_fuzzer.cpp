// A data file made of arbitrary bytes, opened as a program opens its files (a rebuild of the
// keys when they are missing or do not match) and then used: reading, seeking, writing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/store_exercise.h"
#include "platform/store/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz::ScratchFolder();
  static const std::string path = folder + "/TAPES.DAT";
  store::SetLockWait(0);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  std::span<const uint8_t> bytes(data, size);
  fuzz::WriteFile(path, bytes);
  // Every slot holds at least a status byte, so no walk may return more than size entries.
  fuzz::OpenAndExercise(path, static_cast<int64_t>(size) + 16,
                        bytes.last(std::min<size_t>(size, 64)));
  return 0;
}
