// The tool's standard output as a stream buffer that keeps the reason of the first failed write,
// so that a full disk or a closed output is reported instead of an exit status 0 with nothing
// written.
#pragma once

#include <streambuf>

namespace recfile {

class StandardOutput : public std::streambuf {
 public:
  explicit StandardOutput(int fd);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes out what is buffered and closes the descriptor (a file system may report a failed
  // write only there). False when any write or the close failed; error() says why.
  bool Finish();
  // The errno of the first failure, 0 when there was none.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  bool finished_ = false;
  char buffer_[8192];
};

}  // namespace recfile
