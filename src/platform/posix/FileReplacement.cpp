/*
 * Rewrites an open file around a kept range of its own bytes, and cuts files to a length.
 * replaceAtomically checks the folder and the range, then builds the new file in a Temporary: mode
 * and owner, head, the range through copyRange, tail, and last the times, before closeAndRename
 * puts it in place. An exception on the way unwinds through the destructor of Temporary, which
 * removes the unfinished file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/posix/NativePath.h"

namespace quaverly::platform {

namespace {

// The temporary file of one replacement: removed again unless it was renamed into place.
class Temporary {
public:
  explicit Temporary(const std::string& native)
      : path_(posix::parentFolder(native) + "/" + std::string(kTemporaryPrefix) + "XXXXXX") {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    // The destructor does not run after a throw here, and no file exists yet to be removed.
    if (fd_ < 0) throw IoError::fromErrno(errno);
  }
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const { return fd_; }

  void write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw IoError::fromErrno(put < 0 ? errno : ENOSPC);
      bytes.remove_prefix(static_cast<size_t>(put));
    }
  }

  void closeAndRename(const std::string& native) {
    const int fd = fd_;
    // Given up before the calls below, so that the destructor does not close the number a second
    // time after a throw.
    fd_ = -1;
    if (::fsync(fd) != 0) {
      const int code = errno;
      ::close(fd);
      throw IoError::fromErrno(code);
    }
    if (::close(fd) != 0 && errno != EINTR) throw IoError::fromErrno(errno);
    if (::rename(path_.c_str(), native.c_str()) != 0) throw IoError::fromErrno(errno);
    // From here on the destructor must leave path_ alone, as the file now lives under its final
    // name.
    renamed_ = true;
  }

private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Copies `length` bytes from `position` of `source` to the end of `target`; the kernel
// moves them where it can, without a trip through this process.
void copyRange(int source, int64_t position, int64_t length, int target) {
  // copy_file_range advances from by itself and leaves the source's own file position alone. The
  // null target offset makes it write at the target's position, so head, range and tail follow one
  // another.
  off_t from = position;
  while (length > 0) {
    const ssize_t moved =
        ::copy_file_range(source, &from, target, nullptr, static_cast<size_t>(length), 0);
    if (moved > 0) {
      length -= moved;
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0) throw IoError::fromErrno(EIO);  // the file shrank under the copy
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      throw IoError::fromErrno(errno);
    // No kernel copy between these two: plain reads and writes.
    char buffer[1 << 16];
    // The fallback goes on at from: if the kernel moved 4096 of 10000 bytes before refusing, 5904
    // are left and none is copied twice.
    while (length > 0) {
      const size_t want = length < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(length)
                                                                       : sizeof buffer;
      const ssize_t got = ::pread(source, buffer, want, from);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw IoError::fromErrno(errno);
      if (got == 0) throw IoError::fromErrno(EIO);
      std::string_view chunk(buffer, static_cast<size_t>(got));
      while (!chunk.empty()) {
        const ssize_t put = ::write(target, chunk.data(), chunk.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw IoError::fromErrno(put < 0 ? errno : ENOSPC);
        chunk.remove_prefix(static_cast<size_t>(put));
      }
      from += got;
      length -= got;
    }
  }
}

}  // namespace

void File::truncate(int64_t length) {
  while (::ftruncate(fd_, length) != 0) {
    if (errno != EINTR) throw IoError::fromErrno(errno);
  }
  size_ = length;
}

void File::replaceAtomically(const std::string& path, int64_t keepFrom, int64_t keepTo,
                             std::string_view head, std::string_view tail) const {
  const std::string native = NativePath(path);
  if (const int refusal = posix::folderRefusal(native)) throw IoError::fromErrno(refusal);
  struct stat old {};
  if (::fstat(fd_, &old) != 0) throw IoError::fromErrno(errno);
  // keepFrom equal to keepTo is allowed and keeps nothing. With a file of 1000 bytes, 128 to 1000
  // keeps 872 bytes, while 128 to 1001 gives EINVAL.
  if (keepFrom < 0 || keepFrom > keepTo || keepTo > old.st_size) throw IoError::fromErrno(EINVAL);

  Temporary temporary(native);
  if (::fchmod(temporary.fd(), old.st_mode & 07777) != 0) throw IoError::fromErrno(errno);
  // Only root may give a file away; anyone else keeps the file as their own.
  if (::geteuid() == 0) (void)!::fchown(temporary.fd(), old.st_uid, old.st_gid);
  temporary.write(head);
  copyRange(fd_, keepFrom, keepTo - keepFrom, temporary.fd());
  temporary.write(tail);
  // Set after the last write, since writing would move the modification time on.
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  if (::futimens(temporary.fd(), times) != 0) throw IoError::fromErrno(errno);
  temporary.closeAndRename(native);
}

}  // namespace quaverly::platform
