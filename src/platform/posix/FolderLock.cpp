#include "platform/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly::platform {

std::optional<FolderLock> FolderLock::take(const std::string& path) {
  const int fd = ::open(NativePath(path).c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) throw IoError::fromErrno(errno);
  // A lock of the open file description, unlike a process's lock, also keeps a second
  // window of the same process out, and a forked child does not share it by accident.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return FolderLock(fd);
  const int code = errno;
  ::close(fd);
  if (code == EAGAIN || code == EACCES) return std::nullopt;
  throw IoError::fromErrno(code);
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

}  // namespace quaverly::platform
