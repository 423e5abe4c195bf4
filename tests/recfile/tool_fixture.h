// Shared pieces of the record-file tool's tests: the tool run in-process, a scratch folder with
// a tape file (of numbered tapes when asked), and byte patches for damaged files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tools/recfile/commands.h"

namespace recfile_test {

struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome Recfile(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = recfile::Run(args, out, err);
  return {status, out.str(), err.str()};
}

inline std::string ReadAll(const std::string& path) { return test_support::ReadWholeFile(path); }

inline uint32_t Le32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

inline std::string Le32Text(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

inline void Patch(const std::string& path, off_t offset, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// TAPES.DAT in a scratch folder, created by the tool from tapes.decl (a declaration with a
// comment, as people write them); ImportTapes adds tapes numbered 1..count (DATE = day
// 80000 + N, TITLE "tape N").
class TapeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = File("TAPES.DAT");
    Write("tapes.decl",
          "# the tape catalog\nprefix TAP\nrecord-length 96\nfield DATE LONG 0\n"
          "field TIME STRING 4 8\nfield SPEAKER STRING 12 25\nfield TITLE STRING 37 35\n"
          "field CATEGORY STRING 72 20\nfield SETNO1 STRING 92 2\nfield SETNO2 STRING 94 2\n"
          "key DATEK1 DATE+TIME duplicates ignore-case\n"
          "key CATEGORYK1 CATEGORY+DATE duplicates ignore-case\n");
    ASSERT_EQ(Recfile({"create", data_, "--decl", File("tapes.decl")}).status, 0);
  }
  std::string File(const std::string& name) const { return scratch_.File(name); }
  void Write(const std::string& name, const std::string& text) { scratch_.Write(name, text); }
  std::string Read(const std::string& name) const { return scratch_.Read(name); }
  void ImportTapes(int count) {
    std::string csv = "DATE,TITLE\n";
    for (int i = 1; i <= count; ++i) {
      csv += std::to_string(80000 + i) + ",tape " + std::to_string(i) + "\n";
    }
    Write("tapes.csv", csv);
    // Day numbers as they are (--raw), and no catalog of categories beside it (--force).
    Outcome import = Recfile({"import", data_, File("tapes.csv"), "--raw", "--force"});
    ASSERT_EQ(import.status, 0) << import.err;
  }
  // CATEGORY.DAT beside the tapes, holding the categories of a CSV text ("CATEGORY\nYouth\n").
  void MakeCategoryFile(const std::string& csv) {
    Write("category.decl",
          "prefix CAT\nrecord-length 20\nfield CATEGORY STRING 0 20\n"
          "key CATEGORYK1 CATEGORY duplicates ignore-case\n");
    ASSERT_EQ(Recfile({"create", File("CATEGORY.DAT"), "--decl", File("category.decl")}).status, 0);
    Write("categories.csv", csv);
    ASSERT_EQ(Recfile({"import", File("CATEGORY.DAT"), File("categories.csv")}).status, 0);
  }
  // The byte offset of slot p (1 = first) of TAPES.DAT.
  off_t SlotOffset(uint32_t p) const {
    return off_t(Le32(ReadAll(data_), 12)) + off_t(p - 1) * SlotLength();
  }
  // The length of a slot of TAPES.DAT, from its header.
  off_t SlotLength() const { return off_t(Le32(ReadAll(data_), 20)); }

  test_support::ScratchFolder scratch_{"recfile-test"};
  const std::string folder_ = scratch_.path();
  std::string data_;
};

}  // namespace recfile_test
