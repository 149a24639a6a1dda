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

void writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw IoError::fromErrno(put < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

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

Replacement::Replacement(Replacement&& other) noexcept
    : file_(std::move(other.file_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      targetPath_(std::move(other.targetPath_)),
      placed_(other.placed_) {
  other.placed_ = true;
}

Replacement::~Replacement() {
  if (!placed_) ::unlink(temporaryPath_.c_str());
}

void Replacement::putInPlace(bool synced) {
  if (!synced) file_.sync();
  file_.close();
  if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) throw IoError::fromErrno(errno);
  placed_ = true;
}

void SyncTogether(const std::vector<File*>& files) {
  for (File* file : files) (void)::sync_file_range(file->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  for (File* file : files)
    if (::fdatasync(file->fd_) != 0) throw IoError::fromErrno(errno);
}

Replacement File::prepareReplacement(const std::string& path, int64_t keepFrom, int64_t keepTo,
                                     std::string_view head, std::string_view tail) const {
  const std::string native = NativePath(path);
  if (const int refusal = posix::folderRefusal(native)) throw IoError::fromErrno(refusal);
  struct stat old {};
  if (::fstat(fd_, &old) != 0) throw IoError::fromErrno(errno);
  if (keepFrom < 0 || keepFrom > keepTo || keepTo > old.st_size) throw IoError::fromErrno(EINVAL);

  std::string temporary = posix::parentFolder(native) + "/" + kTemporaryPrefix + "XXXXXX";
  File copy;
  copy.fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (copy.fd_ < 0) throw IoError::fromErrno(errno);
  Replacement replacement(std::move(copy), temporary, native);
  const int fd = replacement.file_.fd_;
  if (::fchmod(fd, old.st_mode & 07777) != 0) throw IoError::fromErrno(errno);
  // Only root may give a file away; anyone else keeps the file as their own.
  if (::geteuid() == 0) (void)!::fchown(fd, old.st_uid, old.st_gid);
  writeAllTo(fd, head);
  copyRange(fd_, keepFrom, keepTo - keepFrom, fd);
  writeAllTo(fd, tail);
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  if (::futimens(fd, times) != 0) throw IoError::fromErrno(errno);
  // The copy's bytes start on their way to the disk now, while the copies after it are
  // made, so that the sync before it replaces the file has less to wait for.
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  replacement.file_.size_ = keepTo - keepFrom + static_cast<int64_t>(head.size() + tail.size());
  replacement.file_.mode_ = old.st_mode;
  return replacement;
}

void File::replaceAtomically(const std::string& path, int64_t keepFrom, int64_t keepTo,
                             std::string_view head, std::string_view tail) const {
  prepareReplacement(path, keepFrom, keepTo, head, tail).putInPlace(false);
}

}  // namespace quaverly::platform
