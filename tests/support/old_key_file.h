// Key files as the release before the present key order wrote them: the header of version 2,
// its checksum right, so that only the version tells it apart.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/store/byte_order.h"
#include "platform/store/crc32.h"

namespace test_support {

inline constexpr size_t kKeyHeaderBytes = 76;  // the header's checksum sits at 72

inline uint32_t KeyFileVersion(const std::string& key_path) {
  uint8_t header[12] = {};
  int fd = ::open(key_path.c_str(), O_RDONLY);
  if (fd >= 0) {
    (void)!::pread(fd, header, sizeof header, 0);
    ::close(fd);
  }
  return store::bytes::GetLe32(header + 8);
}

inline void WriteKeyFileVersion(const std::string& key_path, uint32_t version) {
  int fd = ::open(key_path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0) << key_path;
  uint8_t header[kKeyHeaderBytes];
  ASSERT_EQ(::pread(fd, header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
  store::bytes::PutLe32(header + 8, version);
  store::bytes::PutLe32(header + 72, store::Crc32(header, 72));
  ASSERT_EQ(::pwrite(fd, header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
  ::close(fd);
}

}  // namespace test_support
