#pragma once
// Files for the benchmarks. They are sparse: a run touches only the last 128 bytes of
// an MP3 file and the plan reads its audio at both ends, so the rest of its size costs
// no disk. Two MPEG frames (128 kbps) stand after the head and two before the tag, as
// much as a reader of a constant bitrate looks at.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/Mp3Bytes.h"
#include "support/MpegFrames.h"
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
  const std::string frames = test::frames({test::MpegVersion::mpeg1, 9, 1, false}, 2);
  const std::string start = head + frames;
  const auto framesAt = tagAt - static_cast<int64_t>(frames.size());
  const bool ok =
      ::ftruncate(fd, size) == 0 &&
      ::pwrite(fd, block.data(), block.size(), tagAt) == static_cast<ssize_t>(block.size()) &&
      ::pwrite(fd, frames.data(), frames.size(), framesAt) == static_cast<ssize_t>(frames.size()) &&
      ::pwrite(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + nativePath);
}

// Puts a file back between iterations; never over another file.
inline void renameOrThrow(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    throw std::runtime_error("cannot rename " + from);
}

}  // namespace quaverly::bench
