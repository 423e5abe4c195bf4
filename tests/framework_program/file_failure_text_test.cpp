/*
 * Checks the wording built from a failed store::Status, both the full sentence and the short form
 * cut to a width. Each test builds a status from a platform error code, a file name and sometimes
 * the system's errno, then compares the whole text, so a changed word or punctuation mark here or
 * in the wording fails a test. The errno picks the plain cause; without one that has its own
 * words, the platform's text for the code is used instead.
 */
#include "framework/file_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/store/error_code.h"

namespace {

using platform::error::kAccessDenied;
using platform::error::kUnknownDosError;

TEST(FileFailureText, NamesTheCauseAndTheFile) {
  struct Case {
    int code;
    // Decides the wording: the rows share just two platform codes, so the code alone could not
    // tell a full disk from a failed one.
    int os_error;
    const char* text;
    // Carries the bare file name, not the path, and only if the whole fits in 30 characters. "Disk
    // quota used up: TAPES.DAT" is 29 and keeps it; "The disk is read-only: TAPES.DAT" would be
    // 32, so the name is dropped whole rather than cut.
    const char* short_text;
  };
  const Case cases[] = {
      {kUnknownDosError, ENOSPC,
       "The disk is full (data/TAPES.DAT): make room on the disk, then try again",
       "The disk is full: TAPES.DAT"},
      {kUnknownDosError, EDQUOT,
       "Disk quota used up (data/TAPES.DAT): remove files you no longer need or ask for a larger "
       "quota, then try again",
       "Disk quota used up: TAPES.DAT"},
      {kUnknownDosError, EFBIG,
       "File too big (data/TAPES.DAT): the file has reached the largest size this disk allows",
       "File too big: TAPES.DAT"},
      {kUnknownDosError, EIO,
       "The disk failed (data/TAPES.DAT): the disk or the network could not read or write; check "
       "them, then try again",
       "The disk failed: TAPES.DAT"},
      {kAccessDenied, EROFS,
       "The disk is read-only (data/TAPES.DAT): use a folder on a disk that can be written",
       "The disk is read-only"},
      {kAccessDenied, EMLINK,
       "File has a second name (data/TAPES.DAT): it is hard-linked elsewhere; put a copy of it "
       "here instead of a link",
       "File has a second name"},
      {kAccessDenied, ELOOP,
       "Name is a symbolic link (data/TAPES.DAT): put the file itself in the folder instead of a "
       "link to it",
       "Name is a symbolic link"},
      {kAccessDenied, EISDIR,
       "Name is a folder (data/TAPES.DAT): move the folder away from the data folder",
       "Name is a folder: TAPES.DAT"},
      {kAccessDenied, EEXIST,
       "Temporary names taken (data/TAPES.DAT): remove the files named like it from the folder, "
       "then try again",
       "Temporary names taken"},
  };
  for (const Case& c : cases) {
    // Puts the errno in the failure message, since the expectations are shared by all rows and the
    // loop carries on after a mismatch.
    SCOPED_TRACE(c.os_error);
    store::Status status(c.code, "data/TAPES.DAT", c.os_error);
    EXPECT_TRUE(framework::HasPlainCause(status));
    EXPECT_EQ(framework::FileFailureText(status), c.text);
    EXPECT_EQ(framework::FileFailureText(status, "Tapes"), c.text);  // the file says where
    EXPECT_EQ(framework::ShortFileFailureText(status, 30), c.short_text);
  }
}

// A failed change that could not be taken back never says "try again": it may be on file.
TEST(FileFailureText, AChangeThatMayBeOnFileSaysToLookBeforeTypingItAgain) {
  store::Status failed(kUnknownDosError, "data/TAPES.JNL", EIO);
  // Swaps the advice after the colon while the cause and file stay: the same EIO in the table
  // above ends in "then try again".
  failed.MayBeOnFile();
  EXPECT_EQ(framework::FileFailureText(failed),
            "The disk failed (data/TAPES.JNL): the change may be on file after all; once the "
            "disk is mended, look for it before you type it again");
  store::Status unknown(kUnknownDosError, "data/TAPES.DAT");
  unknown.MayBeOnFile();
  // With no errno there is no plain cause, so the platform's text leads and the file stays out
  // even though NamingFile is given it.
  EXPECT_EQ(framework::FileFailureText(unknown.NamingFile("data/TAPES.DAT")),
            "UNKNOWN DOS ERROR: the change may be on file after all; once the disk is mended, "
            "look for it before you type it again");
}

// A refused access names the file and the user it was refused to, so whoever looks after the
// folder can mend the permissions.
TEST(FileFailureText, ARefusedAccessNamesTheFileAndTheUser) {
  const std::string user = framework::CurrentUserName();
  // Stops the test here, as the expected texts below are built from this name.
  ASSERT_FALSE(user.empty());
  for (int os_error : {EACCES, EPERM}) {
    store::Status status(kAccessDenied, "data/TAPES.DAT", os_error);
    EXPECT_EQ(framework::FileFailureText(status, "Tapes"),
              "No permission (data/TAPES.DAT, user " + user +
                  "): ask for permission to write in the folder, then try again");
    EXPECT_EQ(framework::ShortFileFailureText(status, 30), "No permission: TAPES.DAT");
  }
  // Without the system's reason: the platform's text, the file and the user.
  EXPECT_EQ(framework::FileFailureText(store::Status(kAccessDenied, "TAPES.DAT"), "Tapes"),
            "ACCESS DENIED in Tapes (TAPES.DAT, user " + user + ")");
}

TEST(FileFailureText, OtherFailuresKeepThePlatformsText) {
  store::Status not_open(platform::error::kFileNotOpen, "TAPES.DAT");
  EXPECT_FALSE(framework::HasPlainCause(not_open));
  EXPECT_EQ(framework::FileFailureText(not_open), "FILE NOT OPEN");
  // Here the place is added, unlike for a plain cause, where the file already tells it.
  EXPECT_EQ(framework::FileFailureText(not_open, "Tapes"), "FILE NOT OPEN in Tapes");
  EXPECT_EQ(framework::ShortFileFailureText(not_open, 30), "FILE NOT OPEN");
  // An error the system gave that has no plainer words stays the platform's.
  store::Status odd(kUnknownDosError, "TAPES.DAT", ENOTCONN);
  EXPECT_EQ(framework::FileFailureText(odd), "UNKNOWN DOS ERROR");
  // A width of 6 leaves just the first word of "ACCESS DENIED", so even the cause is shortened
  // when it does not fit.
  EXPECT_EQ(framework::ShortFileFailureText(store::Status(kAccessDenied, "T"), 6), "ACCESS");
}

}  // namespace
