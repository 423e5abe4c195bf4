// Sending a report to the runtime safely: one station at a time per folder writes the line files
// and runs the command, every file is written in full or the run does not happen, and a
// definition whose values could change what the batch file does is never written.
//
// The stations agree through a lock on a byte of "RWARF.ARF" far past its contents, so the
// runtime's fixed file names stay as they are and no other file appears in the folder. The lock
// is an open-file-description lock (a classic process lock where the file system refuses those)
// and dies with the process, so a station that crashed leaves nothing locked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "deckrun/report_files.h"

namespace deckrun {

// The byte of "RWARF.ARF" whose lock serializes report runs.
inline constexpr long long kSendLockOffset = 0x7FFFFFF0LL;

// How a send ended.
struct SendOutcome {
  enum class Kind {
    kSent,        // both files written, command run
    kRefused,     // the values may not be sent (nothing written, nothing run)
    kNotWritten,  // a file could not be written in full (nothing run)
    kCancelled,   // the user stopped waiting for another station (nothing written, nothing run)
  };
  Kind kind = Kind::kSent;
  std::string message;  // for every kind but kSent: what the user is told
};

struct SendSteps {
  // The folder the files are written in ("" = the working folder).
  std::string folder;
  // Called while another station's run holds the lock, before each new try: true to keep
  // waiting (it should pause a little first), false to give up.
  std::function<bool()> keep_waiting;
  // Called once the send lock is this station's, before any file is written.
  std::function<void()> lock_taken;
  // Runs the command line and waits for it to end, with the lock still held.
  std::function<void(std::string_view command_line)> run;
};

// Checks the values (ReasonNotToSend), takes the folder's send lock (waiting through
// keep_waiting), writes "RWSER.BAT" when the output kind needs it and then "RWARF.ARF", each
// replacing what the file held, runs CommandLine(settings) and lets the lock go. Each file is
// written whole into a new file beside it, flushed, and renamed into place, so a file linked
// under the name from elsewhere is never changed. A file that cannot be created, written,
// flushed or renamed stops the send with the file's name and the system's reason; a symbolic
// link, a folder, a named pipe, a socket or a device under either name is refused with the
// file's name and what it is. A send that stops at "RWSER.BAT" leaves both files as they were (a
// "RWARF.ARF" it had to make is taken away again); "RWSER.BAT" is touched only for output kind
// "SER".
SendOutcome SendReport(const ReportSettings& settings, std::string_view destination,
                       const SendSteps& steps);

// Writes bytes as the whole new content of the file at path (created when missing, group may
// share it, umask respected): "" when all of it is on disk, else the reason it is not. The
// content is written to a new file beside it that then takes the name, so a failure leaves the
// old file as it was; anything but a regular file under the name (a symbolic link, say), or a
// file this station may not write, is refused.
std::string ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace deckrun
