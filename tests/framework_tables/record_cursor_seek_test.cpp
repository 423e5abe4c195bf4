// A record cursor whose positioning call fails (the file's lock cannot be taken) does not walk on
// from where it was before: the table would show the wrong rows as if nothing were amiss.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/browse_record_cursor.h"
#include "platform/store/file_system.h"
#include "table_files.h"

namespace browse_test {
namespace {

// The system's calls, except that taking a lock fails with an I/O error while refusing is set.
class LockRefusingFileSystem : public store::ForwardingFileSystem {
 public:
  bool refusing = false;

  int Lock(int fd, int command, struct flock* lock) override {
    if (refusing && lock->l_type != F_UNLCK) {
      errno = EIO;
      return -1;
    }
    return next().Lock(fd, command, lock);
  }
};

class RecordCursorSeekTest : public ::testing::Test {
 protected:
  RecordCursorSeekTest() {
    store::SetFileSystem(&files);
    names = OpenNew(folder.File("NAMES.DAT"), NamesDecl());
    for (const char* name : {"Anna", "Bert", "Cleo", "Dora", "Emil"}) {
      names->ClearRecord();
      names->FieldAt(0).SetString(name);
      EXPECT_TRUE(names->Add().ok());
    }
  }
  ~RecordCursorSeekTest() override {
    names.reset();
    store::SetFileSystem(nullptr);
  }
  std::string Name() const { return std::string(names->FieldAt(0).GetString().substr(0, 4)); }

  LockRefusingFileSystem files;
  TempFolder folder;
  std::unique_ptr<store::RecordFile> names;
};

TEST_F(RecordCursorSeekTest, AFailedSeekFailsTheNextStepsUntilASeekSucceeds) {
  framework::RecordCursor cursor(*names, 0);
  cursor.SeekStart();
  files.refusing = true;
  cursor.SeekOrdinal(3);
  files.refusing = false;
  EXPECT_EQ(cursor.Next(), 0) << "read " << Name() << " from the place before the failed seek";
  EXPECT_EQ(cursor.Previous(), 0);
  EXPECT_NE(cursor.Unreadable(), "") << "the table is not told why it shows nothing";
  cursor.SeekOrdinal(3);
  EXPECT_NE(cursor.Next(), 0);
  EXPECT_EQ(Name(), "Cleo");
  EXPECT_EQ(cursor.Unreadable(), "");
}

}  // namespace
}  // namespace browse_test
