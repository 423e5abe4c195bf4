// The intent of a cascade, kept on disk from before the parent record is written until every
// child has followed it, so that a cascade cut short by a kill or a power cut can be finished by
// the next station that opens the files. One small file per cascade, beside the child's data file
// ("TAPES.<id>.CASCADE"), written and synced before the parent changes, and removed when done.
//
// The file is text: the line "RECCASC1", a line with the state ("P" pending; "D" done, written in
// place just before the file is removed), one line "name=value" for each member of CascadeIntent
// below (the value in hexadecimal, so any bytes of a key value survive), and the line "end".
// The name is "<child data file without .DAT>.<time and a random part, hexadecimal>.CASCADE",
// so a folder's intents sort in the order they were made; it is written as "....CASCADE.new",
// synced and then renamed, so a file under the final name is always whole.
//
// While a station works on an intent it keeps a lock on the file's first byte; the lock dies
// with the process. So a file whose lock can be taken belongs to a station that has gone, and
// only the one station that took the lock finishes it.
//
// Anyone who can write to the data folder can put a file under an intent's name, so what is
// found there is trusted no further than this: an intent names files of its own folder only, by
// name, and only a plain file (no link, FIFO, device, folder or second name of another file) of
// at most kMaxIntentSize bytes is read. Anything else is refused and left where it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/status.h"

namespace framework {

// The largest intent file that is read; a real one is a few hundred bytes.
inline constexpr long kMaxIntentSize = 64 * 1024;

struct CascadeIntent {
  int action = 0;               // 2 change (rename the children), 3 delete them
  std::string parent_file;      // the parent's data file, by name in the intent's folder
  std::string parent_key;       // the parent key that finds records by the key value
  std::string parent_field;     // the parent's key field
  int32_t parent_position = 0;  // where the parent record is (0 when it is being added)
  std::string child_file;       // "TAPES.DAT", in the same folder
  std::string child_key;        // a child key whose first component is the child field; "" none
  std::string child_field;
  std::string old_value;  // the parent's key value before the write
  std::string new_value;  // after it (a change)
  friend bool operator==(const CascadeIntent&, const CascadeIntent&) = default;
};

// A file under an intent's name that was not taken up, and why (for the user).
struct RefusedIntent {
  std::string path;
  std::string reason;  // "it is a symbolic link"
};

class CascadeIntentFile;

struct ClaimedIntents {
  std::vector<std::unique_ptr<CascadeIntentFile>> claimed;  // in the order they were made
  std::vector<RefusedIntent> refused;
};

// One intent file, locked by this station for as long as the object lives.
class CascadeIntentFile {
 public:
  ~CascadeIntentFile();  // lets the lock go; the file stays unless Finish() removed it
  CascadeIntentFile(const CascadeIntentFile&) = delete;
  CascadeIntentFile& operator=(const CascadeIntentFile&) = delete;

  // Writes the intent in folder, where its parent and child files are: a new file, synced, then
  // moved into place and the folder synced, so that it is on disk before this returns. nullptr
  // with the failure in error (also for a file name that is no plain data file name).
  static std::unique_ptr<CascadeIntentFile> Record(const std::string& folder,
                                                   const CascadeIntent& intent,
                                                   store::Status& error);

  // The intent files in folder whose stations have gone, each now locked for this station. A
  // file another station still works on is left to it; one already finished is removed, and so
  // is one still being written (its station never changed its parent). Whatever else is found
  // under an intent's name is refused, untouched.
  static ClaimedIntents ClaimAbandoned(const std::string& folder);

  // Whether another station is still at work on an intent made before this one that carries
  // its children away from, or to, a name this one's cascade touches too (its old or new value,
  // case folded). Such a cascade must end first: a rename into a name that another station is
  // deleting, or the other way round, would leave children under a parent that is gone.
  bool EarlierCascadeAtWorkOnItsNames() const;

  const CascadeIntent& intent() const { return intent_; }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

  // The cascade is complete: the file is marked done (so that a station that opened it before
  // it goes never runs it again) and removed.
  void Finish();

 private:
  CascadeIntentFile(int fd, std::string folder, std::string path, CascadeIntent intent);

  int fd_ = -1;
  std::string folder_;
  std::string path_;
  CascadeIntent intent_;
};

// The file's text for an intent, and back; nullopt for a text that is not a whole pending
// intent. Exposed for the tests.
std::string CascadeIntentText(const CascadeIntent& intent);
std::optional<CascadeIntent> ParseCascadeIntent(const std::string& text);

// True for a name a data file of the folder can have: "TAPES.DAT", no folder in it.
bool IsDataFileName(std::string_view name);

}  // namespace framework
