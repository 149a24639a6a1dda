#pragma once
// Files for the benchmarks. They are sparse: a run touches only the last 128 bytes of
// an MP3 file, so the rest of its size costs no disk.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace quaverly::bench {

// `head` (an ID3v2 tag, say) goes at the start of the file, the ID3v1 block at its end.
inline void writeSparseMp3(const std::string& nativePath, int64_t size,
                           const std::string& head = {}) {
  const std::string block =
      test::id3Block("Old Title", "Old Artist", "Album", "1990", "Comment", 17);
  const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + nativePath);
  const auto tagAt = size - static_cast<int64_t>(block.size());
  const bool ok =
      ::ftruncate(fd, size) == 0 &&
      ::pwrite(fd, block.data(), block.size(), tagAt) == static_cast<ssize_t>(block.size()) &&
      ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + nativePath);
}

// Puts a file back between iterations; never over another file.
inline void renameOrThrow(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    throw std::runtime_error("cannot rename " + from);
}

}  // namespace quaverly::bench
