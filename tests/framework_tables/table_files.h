// Small real record files for the browse tests, in a fresh temporary folder per test: a file of
// names (like the category file: one STRING(20) key) and a file of dated entries (like the tape
// file: a LONG date then a STRING(8) time).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/store/record_file.h"
#include "tests/support/scratch_folder.h"

namespace browse_test {

// A temporary working folder, removed afterwards.
class TempFolder : public test_support::ScratchFolder {
 public:
  TempFolder() : ScratchFolder("browse") {}
};

inline store::FileDecl NamesDecl() {
  store::FileDecl decl;
  decl.prefix = "NAM";
  decl.record_length = 30;
  decl.fields = {store::StringField("NAME", 0, 20), store::StringField("NOTE", 20, 10)};
  decl.keys = {store::KeyDecl{"NAMEK1", {"NAME"}, true, true}};
  return decl;
}

inline store::FileDecl DatedDecl() {
  store::FileDecl decl;
  decl.prefix = "DAT";
  decl.record_length = 32;
  decl.fields = {store::LongField("DATE", 0), store::StringField("TIME", 4, 8),
                 store::StringField("TITLE", 12, 20)};
  decl.keys = {store::KeyDecl{"DATEK1", {"DATE", "TIME"}, true, true}};
  return decl;
}

// Creates and opens (shared) a record file; fails the test when it cannot.
inline std::unique_ptr<store::RecordFile> OpenNew(const std::string& path, store::FileDecl decl) {
  auto file = std::make_unique<store::RecordFile>(path, std::move(decl));
  store::Status created = file->Create();
  EXPECT_TRUE(created.ok()) << created.ToString();
  store::Status opened = file->Open(store::Access::kShared);
  EXPECT_TRUE(opened.ok()) << opened.ToString();
  return file;
}

}  // namespace browse_test
