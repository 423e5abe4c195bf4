#include "framework/cascade_intent.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "framework/globals.h"
#include "platform/store/error_code.h"
#include "platform/store/file_owner.h"
#include "platform/store/file_system.h"
#include "platform/text/letter_case.h"

namespace framework {
namespace {

constexpr std::string_view kMagic = "RECCASC1\n";
// Must equal the length of kMagic, eight characters and the line feed, because the state is tested
// and overwritten at this fixed place.
constexpr off_t kStateOffset = 9;  // the byte after the magic line: P pending, D done
constexpr char kPending = 'P';
constexpr char kDone = 'D';
constexpr std::string_view kSuffix = ".CASCADE";
constexpr std::string_view kUnfinished = ".new";  // while it is written, before it is in place

// Hex digits keep a line feed or an equals sign inside a value from breaking the line format. The
// bytes are taken as unsigned, or those from 0x80 up could give a negative index.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The strict reverse of Hex: an odd length, a lower-case digit or any other character gives
// nullopt, while an empty text is a valid empty value.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

std::string BaseWithoutExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A name read from a file, fit to show in a message: no control bytes, not too long.
std::string Shown(std::string_view name) {
  std::string out;
  for (unsigned char c : name.substr(0, 40)) out += (c < 0x20 || c >= 0x7F) ? '?' : char(c);
  if (name.size() > 40) out += "...";
  return out;
}

bool SameFileAs(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What keeps a name found in the folder from being read as an intent ("" for nothing): only a
// plain file with no other name, small enough to be one.
std::string NotAnIntentFile(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is a device or a FIFO, not a plain file";
  if (info.st_nlink != 1) return "it is a second name (a hard link) of another file";
  if (info.st_size > kMaxIntentSize) return "it is far larger than a cascade intent";
  return {};
}

// Takes the station's lock on the file's first byte without waiting; false when another
// station keeps it. Description locks where the file system has them, else process locks.
bool TryLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  // Only EINVAL, the answer of a system without description locks, leads on to the second command;
  // a lock held elsewhere ends the search with false.
  for (int command : {F_OFD_SETLK, F_SETLK}) {
    for (;;) {
      if (store::Files().Lock(fd, command, &lock) == 0) return true;
      if (errno != EINTR) break;
    }
    if (errno != EINVAL) return false;
    lock.l_pid = 0;
  }
  return false;
}

// True when a station keeps its lock on the intent, seen through a descriptor that may only
// read (a file of another user this one may not write): its station is still at work.
bool LockedByAStation(const std::string& path) {
  store::FileSystem& files = store::Files();
  int fd = files.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool held = false;
  for (int command : {F_OFD_GETLK, F_GETLK}) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (files.Lock(fd, command, &lock) == 0) {
      held = lock.l_type != F_UNLCK;
      break;
    }
    if (errno != EINVAL) break;
  }
  files.Close(fd);
  return held;
}

// Opens a name found in the folder for reading and writing, without following a link or
// waiting on a FIFO, and only when it is a plain file of its own. -1 with why set, or with why
// empty when the name has gone meanwhile (another station finished it) or another user's station
// is at work on it.
int OpenFound(const std::string& path, std::string& why) {
  store::FileSystem& files = store::Files();
  why.clear();
  struct stat named {};
  if (files.StatName(path, &named) != 0) {
    if (errno != ENOENT) why = std::string("it could not be examined (") + strerror(errno) + ")";
    return -1;
  }
  why = NotAnIntentFile(named);
  if (!why.empty()) return -1;
  int fd = files.Open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    const int os_error = errno;
    if (os_error == ELOOP) {
      why = "it is a symbolic link";
    } else if ((os_error == EACCES || os_error == EPERM) && LockedByAStation(path)) {
      // Another user's station at work on it: left to that station.
    } else if (os_error != ENOENT) {
      why = std::string("it could not be opened (") + strerror(os_error) + ")";
    }
    return -1;
  }
  struct stat opened {};
  if (files.Stat(fd, &opened) != 0 || !SameFileAs(named, opened)) {
    why = "it was replaced while it was being opened";
  } else {
    why = NotAnIntentFile(opened);
  }
  if (!why.empty()) {
    files.Close(fd);
    return -1;
  }
  return fd;
}

// Removes the name when it is still the file open on fd (not one put in its place since).
void UnlinkIfStill(const std::string& path, int fd) {
  store::FileSystem& files = store::Files();
  struct stat named {
  }, opened{};
  if (files.StatName(path, &named) == 0 && files.Stat(fd, &opened) == 0 &&
      SameFileAs(named, opened)) {
    files.Unlink(path);
  }
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  // A write may take only part of the data, so the next one goes on from the bytes done. A write
  // that takes none counts as failure, or the loop could run for ever.
  while (done < data.size()) {
    ssize_t n = store::Files().WriteAt(fd, data.data() + done, data.size() - done,
                                       static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int SyncFolder(const std::string& folder) { return store::Files().SyncFolder(folder); }

// At most kMaxIntentSize + 1 bytes: enough to know that a file is too large to be an intent.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  while (text.size() <= static_cast<std::size_t>(kMaxIntentSize)) {
    ssize_t n = store::Files().ReadAt(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

// The time first, so that the names of a folder's intents sort in the order they were made (a
// later cascade may build on an earlier one: a rename of the name another one gave), then a
// random part that keeps two stations' names apart.
std::string UniqueId() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  std::random_device random;
  char id[32];
  // Sixteen digits with leading zeros make the order of the names the order of the times. With the
  // eight random digits and the closing zero it takes 25 of the 32 bytes.
  std::snprintf(id, sizeof id, "%016llX%08X", static_cast<unsigned long long>(nanoseconds),
                static_cast<unsigned>(random()));
  return id;
}

bool EndsWith(const std::string& name, std::string_view suffix) {
  // The name must be longer than the suffix, so a file called just ".CASCADE" does not match.
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string CascadeIntentText(const CascadeIntent& intent) {
  std::string text(kMagic);
  text += kPending;
  text += '\n';
  auto line = [&text](std::string_view name, std::string_view value) {
    text += std::string(name) + "=" + Hex(value) + "\n";
  };
  // Numbers pass through Hex as text too: action 2 is written as "action=32", the code of the
  // character 2.
  line("action", std::to_string(intent.action));
  line("parent_file", intent.parent_file);
  line("parent_key", intent.parent_key);
  line("parent_field", intent.parent_field);
  line("parent_position", std::to_string(intent.parent_position));
  line("child_file", intent.child_file);
  line("child_key", intent.child_key);
  line("child_field", intent.child_field);
  line("old_value", intent.old_value);
  line("new_value", intent.new_value);
  text += "end\n";
  return text;
}

// Strict about the frame and the values, but not about extra names, which are read and ignored. Of
// two lines with the same name the later one counts, and nothing after "end" is looked at. A file
// marked done is refused like a damaged one, so a caller that cares must test the state first.
std::optional<CascadeIntent> ParseCascadeIntent(const std::string& text) {
  if (text.size() < kMagic.size() + 2 || text.compare(0, kMagic.size(), kMagic) != 0 ||
      text[kStateOffset] != kPending || text[kStateOffset + 1] != '\n') {
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  bool ended = false;
  std::size_t at = kMagic.size() + 2;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "end") {
      ended = true;
      break;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::optional<std::string> value = Unhex(std::string_view(line).substr(equals + 1));
    if (!value) return std::nullopt;
    values[line.substr(0, equals)] = *value;
  }
  if (!ended) return std::nullopt;
  // Each name must be present, though its value may be empty, as child_key is when the child has
  // no such key.
  for (const char* name : {"action", "parent_file", "parent_key", "parent_field", "parent_position",
                           "child_file", "child_key", "child_field", "old_value", "new_value"}) {
    if (!values.count(name)) return std::nullopt;
  }
  CascadeIntent intent;
  // std::stoi throws on text that is no number or does not fit an int; such a file is refused like
  // any other damaged one.
  try {
    intent.action = std::stoi(values["action"]);
    intent.parent_position = std::stoi(values["parent_position"]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  intent.parent_file = values["parent_file"];
  intent.parent_key = values["parent_key"];
  intent.parent_field = values["parent_field"];
  intent.child_file = values["child_file"];
  intent.child_key = values["child_key"];
  intent.child_field = values["child_field"];
  intent.old_value = values["old_value"];
  intent.new_value = values["new_value"];
  return intent;
}

bool IsDataFileName(std::string_view name) {
  constexpr std::string_view kData = ".DAT";
  if (name.size() <= kData.size() || name.size() > 64 || name.front() == '.') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool allowed = std::isalnum(c) || c == '_' || c == '-' || c == '.';
    if (!allowed) return false;
  }
  std::string end(name.substr(name.size() - kData.size()));
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == kData;
}

namespace {

// What keeps a whole intent text from being one this program wrote for the file named (""
// for nothing): it names files of its own folder only, under names the program gives them.
std::string NotOurIntent(const CascadeIntent& intent, const std::string& name) {
  if (intent.action != 2 && intent.action != 3) return "it asks for an unknown action";
  for (const std::string* file : {&intent.parent_file, &intent.child_file}) {
    if (!IsDataFileName(*file)) {
      return "it names \"" + Shown(*file) + "\", which is not a data file of its own folder";
    }
  }
  if (intent.parent_file == intent.child_file) return "it names one file as parent and child";
  if (name.compare(0, BaseWithoutExtension(intent.child_file).size() + 1,
                   BaseWithoutExtension(intent.child_file) + ".") != 0) {
    return "its name does not match the file it names (" + Shown(intent.child_file) + ")";
  }
  if (intent.parent_key.empty() || intent.parent_field.empty() || intent.child_field.empty()) {
    return "it names no key or field";
  }
  return {};
}

}  // namespace

CascadeIntentFile::CascadeIntentFile(int fd, std::string folder, std::string path,
                                     CascadeIntent intent)
    : fd_(fd), folder_(std::move(folder)), path_(std::move(path)), intent_(std::move(intent)) {}

CascadeIntentFile::~CascadeIntentFile() {
  // Closing drops the lock, so an unfinished intent can be claimed from here on. After Finish the
  // descriptor is -1 and nothing is left to close.
  if (fd_ >= 0) store::Files().Close(fd_);
}

std::unique_ptr<CascadeIntentFile> CascadeIntentFile::Record(const std::string& folder,
                                                             const CascadeIntent& intent,
                                                             store::Status& error) {
  // The name is given to the file the intent's station is about to change: its write fails.
  if (!IsDataFileName(intent.parent_file) || !IsDataFileName(intent.child_file)) {
    error = store::Status(platform::error::kUnknownDosError, intent.parent_file)
                .WithDetail("a cascade names files of its own folder only");
    return nullptr;
  }
  const std::string name = BaseWithoutExtension(intent.child_file) + "." + UniqueId() + ".CASCADE";
  const std::string path = folder + "/" + name;
  const std::string fresh = path + std::string(kUnfinished);
  store::FileSystem& files = store::Files();
  errno = 0;
  int fd = files.Open(fresh, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
  auto fail = [&](int os_error) {
    const int code = (os_error == EACCES || os_error == EPERM || os_error == EROFS)
                         ? platform::error::kAccessDenied
                         : platform::error::kUnknownDosError;
    // Named by the file the user is changing: the intent is part of its write.
    error = store::Status(code, intent.parent_file, os_error);
    if (fd >= 0) {
      UnlinkIfStill(fresh, fd);
      files.Close(fd);
    }
    return nullptr;
  };
  if (fd < 0) return fail(errno);
  if (!TryLock(fd)) return fail(errno);
  // Shared with every station: it takes the owner and modes of the child's data file.
  if (store::Status owned = store::MatchOwnerAndMode(fd, fresh, folder + "/" + intent.child_file);
      !owned.ok()) {
    return fail(owned.os_error() != 0 ? owned.os_error() : EPERM);
  }
  if (!WriteAll(fd, CascadeIntentText(intent))) return fail(errno == 0 ? ENOSPC : errno);
  if (files.Sync(fd) != 0) return fail(errno);
  if (files.Rename(fresh, path) != 0) return fail(errno);
  if (SyncFolder(folder) != 0) {
    const int os_error = errno;
    UnlinkIfStill(path, fd);  // not known to be on disk: the parent must not be written
    files.Close(fd);
    fd = -1;
    return fail(os_error);
  }
  error = store::Status();
  return std::unique_ptr<CascadeIntentFile>(new CascadeIntentFile(fd, folder, path, intent));
}

ClaimedIntents CascadeIntentFile::ClaimAbandoned(const std::string& folder) {
  std::vector<std::string> names, unfinished;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (EndsWith(name, kSuffix)) {
        names.push_back(name);
      } else if (EndsWith(name, std::string(kSuffix) + std::string(kUnfinished))) {
        unfinished.push_back(name);
      }
    }
    ::closedir(dir);
  }
  ClaimedIntents result;
  store::FileSystem& files = store::Files();
  auto refuse = [&result](const std::string& path, std::string reason) {
    result.refused.push_back(RefusedIntent{path, std::move(reason)});
  };
  // One still being written whose station has gone: that station never wrote its parent.
  for (const std::string& name : unfinished) {
    const std::string path = folder + "/" + name;
    std::string why;
    int fd = OpenFound(path, why);
    if (fd < 0) {
      if (!why.empty()) refuse(path, why);
      continue;
    }
    if (TryLock(fd)) UnlinkIfStill(path, fd);
    files.Close(fd);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    std::string why;
    int fd = OpenFound(path, why);
    if (fd < 0) {
      if (!why.empty()) refuse(path, why);
      continue;
    }
    if (!TryLock(fd)) {  // its station is still at work
      files.Close(fd);
      continue;
    }
    const std::string text = ReadAll(fd);
    if (text.size() > static_cast<std::size_t>(kMaxIntentSize)) {
      refuse(path, "it is far larger than a cascade intent");
      files.Close(fd);
      continue;
    }
    if (text.size() > static_cast<std::size_t>(kStateOffset) &&
        text.compare(0, kMagic.size(), kMagic) == 0 && text[kStateOffset] == kDone) {
      UnlinkIfStill(path, fd);  // finished, but its station went before removing it
      files.Close(fd);
      continue;
    }
    std::optional<CascadeIntent> intent = ParseCascadeIntent(text);
    std::string wrong = intent ? NotOurIntent(*intent, name) : "it does not hold a cascade intent";
    if (!wrong.empty()) {
      refuse(path, wrong);
      files.Close(fd);
      continue;
    }
    result.claimed.push_back(std::unique_ptr<CascadeIntentFile>(
        new CascadeIntentFile(fd, folder, path, std::move(*intent))));
  }
  return result;
}

bool CascadeIntentFile::EarlierCascadeAtWorkOnItsNames() const {
  const std::string mine = std::filesystem::path(path_).filename().string();
  std::vector<std::string> earlier;
  if (DIR* dir = ::opendir(folder_.c_str())) {
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (EndsWith(name, kSuffix) && name < mine) earlier.push_back(name);
    }
    ::closedir(dir);
  }
  auto touches = [this](const std::string& value) {
    if (value.empty()) return false;
    return text::SameIgnoringCase(Trimmed(value), Trimmed(intent_.old_value)) ||
           (!intent_.new_value.empty() &&
            text::SameIgnoringCase(Trimmed(value), Trimmed(intent_.new_value)));
  };
  store::FileSystem& files = store::Files();
  for (const std::string& name : earlier) {
    const std::string path = folder_ + "/" + name;
    if (!LockedByAStation(path)) continue;  // gone, finished, or left to the next open
    // Read only, never through a link, a FIFO or beyond an intent's size.
    int fd = files.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) continue;
    struct stat info {};
    const bool plain = files.Stat(fd, &info) == 0 && NotAnIntentFile(info).empty();
    const std::string text = plain ? ReadAll(fd) : std::string();
    files.Close(fd);
    std::optional<CascadeIntent> other = ParseCascadeIntent(text);
    if (!other || other->child_file != intent_.child_file) continue;
    if (touches(other->old_value) || touches(other->new_value)) return true;
  }
  return false;
}

void CascadeIntentFile::Finish() {
  if (fd_ < 0) return;
  store::FileSystem& files = store::Files();
  const char done = kDone;
  while (files.WriteAt(fd_, &done, 1, kStateOffset) < 0 && errno == EINTR) {
  }
  files.Sync(fd_);
  UnlinkIfStill(path_, fd_);
  SyncFolder(folder_);
  files.Close(fd_);
  fd_ = -1;
}

}  // namespace framework
