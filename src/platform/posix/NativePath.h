#pragma once
// Helpers shared by the POSIX side of the platform layer.
#include <sys/stat.h>
#include <string>

#include "platform/File.h"

namespace quaverly::platform::posix {

// What `info` says of the file it describes.
inline FileIdentity identityOf(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev),
          static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
          static_cast<uint64_t>(info.st_nlink),
          (info.st_mode & S_IWUSR) != 0};
}

// The folder part of a native path ("." when it has none).
std::string parentFolder(const std::string& nativePath);

// errno-style result of the read-only rule for opening `nativePath` for writing: an
// existing file whose owner may not write, or a new file in a folder whose owner may
// not write, is refused with EACCES, also for root, as the Windows attribute is.
int writeRefusal(const std::string& nativePath);

// The same rule for a new file that is put in the folder of `nativePath`.
int folderRefusal(const std::string& nativePath);

// The mode bits for a file that takes the place of `nativePath`: those of the file
// there now, else what a newly created file would get.
mode_t modeForReplacing(const std::string& nativePath);

}  // namespace quaverly::platform::posix
