// A key file made of arbitrary bytes beside a sound data file of 400 tapes. The bytes that tie a
// key file to its data file (file id, declaration check, change counter) are set to the true
// values, so the damage reaches the tree itself: pages, counts, links and entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/store_exercise.h"
#include "fuzz/tape_files.h"
#include "platform/store/record_file.h"

namespace {

constexpr size_t kTapes = 400;
constexpr size_t kTieOffset = 24;  // file id (8 bytes) ...
constexpr size_t kTieEnd = 32;
constexpr size_t kDeclCheckOffset = 60;  // declaration check (4) and change counter (8)
constexpr size_t kDeclCheckEnd = 72;

struct Template {
  std::string data_path;
  std::vector<std::string> key_paths;
  std::string data_bytes;
  std::vector<std::string> key_bytes;
};

const Template& MakeTemplate() {
  static const Template made = [] {
    Template t;
    t.data_path = fuzz::ScratchFolder() + "/TAPES.DAT";
    fuzz::MakeTapeFile(t.data_path, kTapes, false);
    store::RecordFile file(t.data_path, fuzz::TapeDeclaration());
    for (size_t key = 0; key < file.decl().keys.size(); ++key) {
      t.key_paths.push_back(file.KeyFilePath(key));
    }
    t.data_bytes = fuzz::ReadFile(t.data_path);
    for (const std::string& key_path : t.key_paths) t.key_bytes.push_back(fuzz::ReadFile(key_path));
    return t;
  }();
  return made;
}

void CopyTie(std::vector<uint8_t>& bytes, const std::string& sound, size_t from, size_t to) {
  for (size_t i = from; i < to && i < bytes.size() && i < sound.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(sound[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Template& t = MakeTemplate();
  store::SetLockWait(0);
  if (size == 0) return 0;
  // The first byte picks which key file is replaced; the rest is that key file.
  const size_t damaged = data[0] % t.key_paths.size();
  std::vector<uint8_t> key(data + 1, data + size);
  CopyTie(key, t.key_bytes[damaged], kTieOffset, kTieEnd);
  CopyTie(key, t.key_bytes[damaged], kDeclCheckOffset, kDeclCheckEnd);

  fuzz::WriteFile(t.data_path, t.data_bytes);
  for (size_t k = 0; k < t.key_paths.size(); ++k) {
    if (k == damaged) {
      fuzz::WriteFile(t.key_paths[k], key);
    } else {
      fuzz::WriteFile(t.key_paths[k], t.key_bytes[k]);
    }
  }
  // Five bytes is the shortest entry, so no walk may return more than this.
  const int64_t limit = static_cast<int64_t>(key.size() / 5 + kTapes + 16);
  std::span<const uint8_t> choices(data, std::min<size_t>(size, 32));
  fuzz::OpenAndExercise(t.data_path, limit, choices);
  return 0;
}
