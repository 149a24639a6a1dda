/*
 * Opens, reads, writes and replaces files through POSIX descriptors. Both ways of opening a File
 * go through one routine that checks what was opened and records its size and mode; the
 * constructor throws on a failure, while openExisting takes a missing file as an empty result. A
 * File owns its descriptor, and -1 marks one that holds none. Whole-file replacement fills a
 * temporary file in the target's folder, syncs it and renames it over the target, so a reader
 * finds the old contents or the new, never a mixture. createBeside and PutInPlace are the two ends
 * of that path for callers that write the contents themselves.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/IoError.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace quaverly::platform {

namespace {

// The failure of an open that found a FIFO, a device or a socket; never an errno.
constexpr int kNotRegular = -1;

[[noreturn]] void throwErrno() {
  throw IoError::fromErrno(errno);
}

// The error of a failed open, naming the file where the system's text would not.
IoError openFailure(int failure, const std::string& path) {
  // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO when it has no reader, so that
  // code gets the same message as a FIFO found after the open.
  if (failure != kNotRegular && failure != ENXIO) return IoError::fromErrno(failure);
  return IoError(EINVAL, NativePath(path) +
                             " is not a regular file but a FIFO, a device or a socket; Quaverly "
                             "reads and replaces only regular files");
}

}  // namespace

// Returns 0, an errno value or kNotRegular instead of throwing, so that each caller decides which
// failures are errors. After a failure fd_ is -1, and size_ and mode_ are unchanged.
int File::open(const std::string& native, OpenMode mode) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer (or reader) for ever.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::readWrite: flags |= O_RDWR; break;
    case OpenMode::create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  // Creating empties the file, so its rule is checked before the open; an existing
  // file is checked on the open file itself, which saves a lookup of the path.
  if (mode == OpenMode::create) {
    if (const int refusal = posix::writeRefusal(native)) return refusal;
  }
  do {
    fd_ = ::open(native.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return errno;
  struct stat info {};
  int failure = ::fstat(fd_, &info) != 0 ? errno : 0;
  // Root can open a 0444 file for writing, so the owner's write bit is checked here and gives root
  // the refusal that the owner would get.
  if (!failure && mode == OpenMode::readWrite && S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR))
    failure = EACCES;
  // The system lets a folder be opened for reading and fails only at the first read; EISDIR here
  // lets openExisting report it as no file.
  if (!failure && mode == OpenMode::read && S_ISDIR(info.st_mode)) failure = EISDIR;
  // What is read or written in place is a regular file; a new file is created as one
  // (a device named for it, such as /dev/full, is written as asked).
  if (!failure && mode != OpenMode::create && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    failure = kNotRegular;
  if (failure) {
    ::close(fd_);
    fd_ = -1;
    return failure;
  }
  size_ = info.st_size;
  mode_ = info.st_mode;
  return 0;
}

// Goes by the owner's write bit, as open does, so root gets the same answer; anything but a
// regular file counts as writable.
bool File::writable() const {
  return !S_ISREG(mode_) || (mode_ & S_IWUSR);
}

bool File::refresh() {
  struct stat info {};
  // A link count of zero means that the file's last name was removed while it was open. The old
  // size and mode then stay as they were.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_nlink == 0) return false;
  size_ = info.st_size;
  mode_ = info.st_mode;
  return true;
}

FileIdentity File::identity() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throwErrno();
  return posix::identityOf(info);
}

void File::setModified(int64_t nanoseconds) {
  // UTIME_OMIT leaves the access time alone. A value of 1500000000 becomes 1 second and 500000000
  // nanoseconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  times[1].tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  times[1].tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  if (::futimens(fd_, times) != 0) throwErrno();
}

size_t OpenFilesAvailable() {
  // Descriptors kept for the window, the record, and the files and copies of one
  // group of a run (which opens again what the plan could not keep open).
  constexpr rlim_t kHeldBack = 1024;
  struct rlimit limits {};
  if (::getrlimit(RLIMIT_NOFILE, &limits) != 0) return 0;
  // A process may raise its soft limit as far as the hard one without privilege. If that fails,
  // the limit in force is read again. A final limit of 4096 gives 3072; 1024 or less gives 0.
  if (limits.rlim_cur < limits.rlim_max) {
    limits.rlim_cur = limits.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limits) != 0) (void)::getrlimit(RLIMIT_NOFILE, &limits);
  }
  return limits.rlim_cur > kHeldBack ? static_cast<size_t>(limits.rlim_cur - kHeldBack) : 0;
}

File::File(const std::string& path, OpenMode mode) {
  if (const int failure = open(NativePath(path), mode)) throw openFailure(failure, path);
}

// Gives no file for an empty path, a missing or overlong name, or a folder. Other failures, such
// as EACCES or a FIFO, throw, so that a file which cannot be opened is not taken for an absent
// one.
std::optional<File> File::openExisting(const std::string& path, OpenMode mode) {
  if (path.empty()) return std::nullopt;
  File file;
  switch (const int failure = file.open(NativePath(path), mode)) {
    case 0: return file;
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG: return std::nullopt;
    default: throw openFailure(failure, path);
  }
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : fd_(other.fd_), size_(other.size_), mode_(other.mode_) {
  // The source gives up the descriptor; otherwise its destructor would close the one now owned
  // here.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    mode_ = other.mode_;
    other.fd_ = -1;
  }
  return *this;
}

void File::seek(int64_t position) {
  if (::lseek(fd_, position, SEEK_SET) < 0) throwErrno();
}

// May give fewer bytes than asked for; 0 means the end of the file, unless `length` was 0.
size_t File::readSome(void* buffer, size_t length) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, length);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throwErrno();
  }
}

// pread leaves the file's own offset alone, so this does not disturb seek and readSome. A short
// read continues where it stopped: 10 bytes wanted and 4 got leaves 6 to read at position + 4.
void File::readExactAt(int64_t position, void* buffer, size_t length) {
  auto* bytes = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t got = ::pread(fd_, bytes, length, position);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throwErrno();
    if (got == 0) throw IoError(kErrorHandleEof, "Reached the end of the file");
    bytes += got;
    length -= static_cast<size_t>(got);
    position += got;
  }
}

void File::writeAllAt(int64_t position, const void* buffer, size_t length) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (length > 0) {
    const ssize_t put = ::pwrite(fd_, bytes, length, position);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throwErrno();
    // A write that moves nothing and reports no error would repeat for ever, so it counts as a
    // full disk.
    if (put == 0) throw IoError::fromErrno(ENOSPC);
    bytes += put;
    length -= static_cast<size_t>(put);
    position += put;
  }
}

// Writes at the file's own offset and advances it, unlike writeAllAt. Neither updates size_;
// refresh reads it anew.
void File::writeAll(const void* buffer, size_t length) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (length > 0) {
    const ssize_t put = ::write(fd_, bytes, length);
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (put == 0) throw IoError::fromErrno(ENOSPC);
    bytes += put;
    length -= static_cast<size_t>(put);
  }
}

void File::sync() {
  if (::fsync(fd_) != 0) throwErrno();
}

// On success the caller must rename or remove the file named in `temporaryPath`: destroying the
// File closes the descriptor but leaves the file on disk. On failure `temporaryPath` is not
// touched.
File File::createBeside(const std::string& path, std::string& temporaryPath) {
  const std::string native = NativePath(path);
  if (const int refusal = posix::writeRefusal(native)) throw IoError::fromErrno(refusal);
  if (const int refusal = posix::folderRefusal(native)) throw IoError::fromErrno(refusal);
  std::string temporary = posix::parentFolder(native) + "/" + kTemporaryPrefix + "XXXXXX";
  // mkostemp creates the name exclusively, so it never opens anything that was there.
  File file;
  file.fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file.fd_ < 0) throwErrno();
  if (::fchmod(file.fd_, posix::modeForReplacing(native)) != 0) {
    // unlink may change errno, so the code is saved first.
    const int code = errno;
    ::unlink(temporary.c_str());
    throw IoError::fromErrno(code);
  }
  temporaryPath = temporary;
  return file;
}

void PutInPlace(const std::string& temporaryPath, const std::string& path) {
  const std::string native = NativePath(path);
  struct stat existing {};
  // lstat does not follow a link, so a link at the path is refused, as a folder or a device is,
  // instead of being replaced by the rename.
  if (::lstat(native.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    throw IoError::fromErrno(EEXIST);
  if (::rename(NativePath(temporaryPath).c_str(), native.c_str()) != 0) throwErrno();
}

// Follows links in the last component only. A name that does not exist ends the walk, so a
// dangling link gives the missing path it points to, where CanonicalPath gives "".
std::string LinkTarget(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the system itself follows before ELOOP
  std::string current = NativePath(path);
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) throwErrno();
    target.resize(static_cast<size_t>(length));
    // A relative target counts from the link's own folder: /a/b/link pointing to ../c becomes
    // /a/b/../c, which is not shortened.
    current = !target.empty() && target.front() == '/'
                  ? target
                  : posix::parentFolder(current) + "/" + target;
  }
  throw IoError::fromErrno(ELOOP);
}

std::string CanonicalPath(const std::string& path) {
  const std::string native = NativePath(path);
  // An empty path stands for the current folder. realpath allocates its result, which is freed
  // below, and fails when any component is missing.
  char* resolved = ::realpath(native.empty() ? "." : native.c_str(), nullptr);
  if (!resolved) return {};
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

void RemoveFileQuietly(const std::string& path) {
  ::unlink(NativePath(path).c_str());
}

void RemoveFile(const std::string& path) {
  if (::unlink(NativePath(path).c_str()) != 0 && errno != ENOENT) throwErrno();
}

// For "a.mp3" and ".bak" this tries a.mp3.bak, then a.mp3.bak-2, and so on. MoveFileA never
// replaces a file, so its EEXIST is the test for a taken name, with no gap between test and move;
// any other errno ends the search.
std::string MoveAside(const std::string& path, const std::string& suffix) {
  for (int number = 1;; ++number) {
    std::string aside = path + suffix;
    // Appended piece by piece: GCC 12 at -O3 takes "-" + to_string(...) for an
    // overlapping copy (-Wrestrict) and stops the optimised build.
    if (number > 1) aside.append("-").append(std::to_string(number));
    if (MoveFileA(path, aside)) return aside;
    if (errno != EEXIST) throwErrno();
  }
}

void File::close() {
  // fd_ is cleared first, so that the destructor does not close the number again if this throws.
  // After EINTR Linux has already released the descriptor, so that is no failure.
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throwErrno();
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  if (info.st_size > 0) contents.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  // Reads until read gives 0 rather than trusting st_size, which is 0 for files such as those in
  // /proc and may change meanwhile.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

void ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           const std::function<void()>& betweenParts) {
  const std::string native = NativePath(path);
  // The replacement is a new file in the folder, so the folder's rule holds as well.
  if (const int refusal = posix::writeRefusal(native)) throw IoError::fromErrno(refusal);
  if (const int refusal = posix::folderRefusal(native)) throw IoError::fromErrno(refusal);

  std::string temporary = posix::parentFolder(native) + "/.quaverly-write-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throwErrno();
  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw IoError::fromErrno(code);
  };

  if (::fchmod(fd, posix::modeForReplacing(native)) != 0) fail(errno);

  const char* bytes = contents.data();
  size_t left = contents.size();
  constexpr size_t kPart = size_t{1} << 20;
  while (left > 0) {
    const ssize_t put = ::write(fd, bytes, std::min(left, kPart));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail(put < 0 ? errno : ENOSPC);
    bytes += put;
    left -= static_cast<size_t>(put);
    // With 2.5 MiB and no short writes, this runs after the first and the second MiB, but not
    // after the last part.
    if (betweenParts && left > 0) betweenParts();
  }
  // The bytes must be on the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(fd) != 0) fail(errno);
  // A failed close still gives up the descriptor, so `fail`, which would close it again, is not
  // used from here on.
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    throw IoError::fromErrno(code);
  }
  if (::rename(temporary.c_str(), native.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    throw IoError::fromErrno(code);
  }
}

}  // namespace quaverly::platform
