// The pieces of writing a file whole: a new file beside the one it is to replace, made under a
// name nobody else has, every byte written to it, and the folder's names made durable after the
// rename. Each call answers in the system's terms: 0 or an errno, a descriptor or -1.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace files {

// Writes every byte to fd from where it stands, going on after partial writes and interruptions:
// 0 or the errno (EIO when the file takes nothing).
int WriteAll(int fd, std::string_view bytes);

// A new file in the folder of path (".NAME.PID-NUMBER"), created exclusively, never through a
// link, with mode (less the umask); another name is tried while the one picked is taken. The
// descriptor (write-only, close-on-exec) and the name in temporary, or -1 with errno.
int CreateBeside(const std::string& path, mode_t mode, std::string& temporary);

// Flushes fd to the disk and closes it: 0 or the first errno (the descriptor is closed either
// way). A file system that cannot flush (EINVAL) is not a failure.
int SyncAndClose(int fd);

// Makes the names in the folder of path durable (a rename into it, say). Best effort: a folder
// that cannot be opened or flushed changes nothing about what was written.
void SyncFolderOf(const std::string& path);

}  // namespace files
