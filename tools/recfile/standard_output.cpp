/*
 * Collects output in a fixed buffer and writes it to a descriptor when full, on sync or at Finish.
 * The first failure stays in error_, so every later flush reports failure too.
 */
#include "tools/recfile/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace recfile {

StandardOutput::StandardOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

bool StandardOutput::Drain() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(fd_, next, pptr() - next);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (error_ == 0) error_ = written < 0 ? errno : EIO;
      break;
    }
    // write may take only part of the data; the loop goes on with the rest.
    next += written;
  }
  // What could not be written is dropped: the stream has failed and says so.
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StandardOutput::sync() { return Drain() ? 0 : -1; }

bool StandardOutput::Finish() {
  // A second call must not close again: the descriptor number may by then belong to another file.
  if (finished_) return error_ == 0;
  finished_ = true;
  Drain();
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  return error_ == 0;
}

}  // namespace recfile
