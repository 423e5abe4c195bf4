// Shared pieces of the store tests: a scratch folder per test and the tape declaration that the
// catalog uses (date and time key, category and date key).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/store/record_file.h"
#include "tests/support/scratch_folder.h"

namespace store_test {

using test_support::ScratchFolder;

// A folder in memory when the system has one (else the temporary folder): for tests whose files
// need not reach a disk, where every sync would cost them time.
inline std::string MemoryRoot() {
  return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : test_support::TemporaryFolder();
}

inline store::FileDecl TapesDecl() {
  store::FileDecl decl;
  decl.prefix = "TAP";
  decl.record_length = 96;
  decl.fields = {store::LongField("DATE", 0),
                 store::StringField("TIME", 4, 8),
                 store::StringField("SPEAKER", 12, 25),
                 store::StringField("TITLE", 37, 35),
                 store::StringField("CATEGORY", 72, 20),
                 store::StringField("SETNO1", 92, 2),
                 store::StringField("SETNO2", 94, 2)};
  decl.keys = {{"DATEK1", {"DATE", "TIME"}, true, true},
               {"CATEGORYK1", {"CATEGORY", "DATE"}, true, true}};
  return decl;
}

// Field and key numbers of the tape declaration.
enum TapeField { kDate = 0, kTime, kSpeaker, kTitle, kCategory };
enum TapeKey { kDateKey = 0, kCategoryKey = 1 };

inline void SetTape(store::RecordFile& file, int32_t date, const std::string& time,
                    const std::string& title, const std::string& category = "") {
  file.ClearRecord();
  file.FieldAt(kDate).SetLong(date);
  file.FieldAt(kTime).SetString(time);
  file.FieldAt(kTitle).SetString(title);
  file.FieldAt(kCategory).SetString(category);
}

inline std::string Title(store::RecordFile& file) {
  std::string text = file.FieldAt(kTitle).GetString();
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A created and shared-open tape file in the folder.
inline void CreateAndOpen(store::RecordFile& file) {
  ASSERT_TRUE(file.Create().ok());
  ASSERT_TRUE(file.Open(store::Access::kShared).ok());
}

}  // namespace store_test
