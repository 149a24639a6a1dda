#include "platform/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/File.h"
#include "platform/posix/NativePath.h"

namespace quaverly::platform {

namespace {

// A name in the folder as the system may be given it: one entry (no separator), and no
// NUL, which would end the name early and so name another entry.
bool plainName(const std::string& name) {
  return !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// The read-only rule of the platform layer (the owner may not write), then what the
// system itself would allow this user; the owner's bit answers for most files.
bool mayWrite(int folder, const char* name, const struct stat& info) {
  if (!(info.st_mode & S_IWUSR)) return false;
  // Asked once per process, so a later change of user is not noticed.
  static const uid_t user = ::geteuid();
  if (user == 0 || user == info.st_uid) return true;
  // AT_EACCESS tests the effective user, as a real open would, not the real one.
  return ::faccessat(folder, name, W_OK, AT_EACCESS) == 0;
}

// Opens the entry `name` of the folder without following a link and without waiting.
// A look at a file leaves its access time as it was, so that looking at a folder
// (every Preview does) writes nothing at all to the disk; only the owner of a file and
// root may ask for that, so anyone else's file is opened the usual way.
int openEntry(int folder, const char* name, bool forWriting) {
  const int flags =
      (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    fd = ::openat(folder, name, flags | O_NOATIME);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != EPERM) return fd;
  do {
    fd = ::openat(folder, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads the head of the file on to `length` bytes from where `facts.head` ends; a
// shorter read (the file shrank meanwhile) keeps what came.
void readHead(int fd, uint64_t length, FileFacts& facts) {
  // With 128 bytes present and a length of 4096, this reads 3968 bytes at offset 128. A failed
  // read keeps the first 128 and sets openError.
  const size_t have = facts.head.size();
  if (length <= have) return;
  facts.head.resize(static_cast<size_t>(length));
  const ssize_t got =
      ::pread(fd, facts.head.data() + have, length - have, static_cast<off_t>(have));
  if (got < 0) facts.openError = errno;
  facts.head.resize(have + (got < 0 ? 0 : static_cast<size_t>(got)));
}

// Whether the file system of `fd` sets a file's change time, to the nanosecond or the
// clock's tick, on every change of its bytes, names, links and mode. Others (FAT, the
// network file systems, whose times come from another clock) are not taken at their word.
bool keepsChangeTimes(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC: return true;
    default: return false;
  }
}

}  // namespace

FolderScan::FolderScan(const std::string& folder) {
  const std::string native = NativePath(folder);
  fd_ = ::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // File systems take their times from the coarse clock (or a finer one): a change from
  // now on is set no earlier than this.
  struct timespec now {};
  if (fd_ >= 0 && keepsChangeTimes(fd_) && ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
    changeTimesBefore_ = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool FolderScan::changeTimeTells(const FileIdentity& identity) const {
  constexpr int64_t kSecond = 1000000000;
  if (identity.changed <= 0 || changeTimesBefore_ == 0) return false;
  // A time of whole seconds may come from a file system that keeps no more (ext4 with
  // small inodes), where a change within the same second would set the same time.
  const int64_t margin = identity.changed % kSecond == 0 ? kSecond : 0;
  return identity.changed < changeTimesBefore_ - margin;
}

bool FolderScan::exists() const {
  return fd_ >= 0;
}

FolderScan::~FolderScan() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderScan::writable() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !(info.st_mode & S_IWUSR)) return false;
  return ::faccessat(fd_, ".", W_OK, AT_EACCESS) == 0;
}

std::vector<FolderEntry> FolderScan::entries() const {
  std::vector<FolderEntry> found;
  if (fd_ < 0) return found;
  // The stream gets its own descriptor, so that closing it leaves ours open.
  const int listing = ::dup(fd_);
  if (listing < 0) return found;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return found;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    EntryKind kind;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::file; break;
      case DT_DIR: kind = EntryKind::folder; break;
      case DT_LNK: kind = EntryKind::link; break;
      case DT_UNKNOWN: {
        struct stat info {};
        kind = ::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kindOfMode(info.st_mode)
                                                                     : EntryKind::other;
        break;
      }
      default: kind = EntryKind::other;
    }
    found.push_back({name, kind, static_cast<uint64_t>(entry->d_ino)});
  }
  ::closedir(dir);
  return found;
}

void FolderScan::inspect(const std::string& name, size_t tailBytes, size_t headBytes,
                         FileFacts& facts, HeadLength headLength, bool forWriting, bool keep,
                         const WhileOpen& whileOpen) const {
  facts.clear();
  if (fd_ < 0 || name.empty() ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    facts.openError = ENOENT;
    return;
  }
  const int fd = openEntry(fd_, name.c_str(), forWriting);
  if (fd < 0 && forWriting && errno == EISDIR) {
    facts.kind = EntryKind::folder;
    return;
  }
  if (fd < 0) {
    facts.openError = errno;
    if (errno == ELOOP) facts.kind = EntryKind::link;
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    facts.openError = errno;
    ::close(fd);
    return;
  }
  facts.kind = kindOfMode(info.st_mode);
  facts.size = info.st_size;
  facts.identity = posix::identityOf(info);
  if (facts.kind == EntryKind::file) {
    facts.writable = mayWrite(fd_, name.c_str(), info);
    if (tailBytes > 0 && static_cast<uint64_t>(info.st_size) >= tailBytes) {
      facts.tail.resize(tailBytes);
      const ssize_t got =
          ::pread(fd, facts.tail.data(), tailBytes, info.st_size - static_cast<off_t>(tailBytes));
      if (got != static_cast<ssize_t>(tailBytes)) {
        facts.openError = got < 0 ? errno : EIO;
        facts.tail.clear();
      }
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (headBytes > 0 && size > 0 && facts.openError == 0) {
      readHead(fd, std::min<uint64_t>(headBytes, size), facts);
      if (headLength && facts.openError == 0 &&
          facts.head.size() == std::min<uint64_t>(headBytes, size))
        readHead(fd, std::min(headLength(facts.head), size), facts);
    }
    if (whileOpen && facts.openError == 0) {
      const ReadAt readAt = [fd](int64_t position, char* buffer, size_t length) -> size_t {
        if (position < 0) return 0;
        ssize_t got;
        do {
          got = ::pread(fd, buffer, length, static_cast<off_t>(position));
        } while (got < 0 && errno == EINTR);
        return got < 0 ? 0 : static_cast<size_t>(got);
      };
      whileOpen(readAt, facts);
    }
  }
  if (keep && facts.kind == EntryKind::file && facts.openError == 0) {
    File file;
    file.fd_ = fd;
    file.size_ = info.st_size;
    file.mode_ = info.st_mode;
    facts.file = std::make_shared<File>(std::move(file));
    return;
  }
  ::close(fd);
}

int FolderScan::identityOf(const std::string& name, FileIdentity& identity) const {
  struct stat info {};
  if (fd_ < 0 || !plainName(name)) return ENOENT;
  if (::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  identity = posix::identityOf(info);
  return 0;
}

int FolderScan::open(const std::string& name, bool forWriting, std::optional<File>& file) const {
  file.reset();
  if (fd_ < 0 || !plainName(name)) return ENOENT;
  const int fd = openEntry(fd_, name.c_str(), forWriting);
  if (fd < 0) return errno;
  struct stat info {};
  int failure = ::fstat(fd, &info) != 0 ? errno : 0;
  if (!failure && !S_ISREG(info.st_mode)) failure = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
  if (!failure && forWriting && !(info.st_mode & S_IWUSR)) failure = EACCES;
  if (failure) {
    ::close(fd);
    return failure;
  }
  File opened;
  opened.fd_ = fd;
  opened.size_ = info.st_size;
  opened.mode_ = info.st_mode;
  file.emplace(std::move(opened));
  return 0;
}

int FolderScan::rename(const std::string& from, const std::string& to) const {
  if (fd_ < 0) return ENOENT;
  if (!plainName(from) || !plainName(to)) return EINVAL;
  if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // The file system refuses the flag: a hard link fails on an existing name too.
  if (::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) != 0) return errno;
  if (::unlinkat(fd_, from.c_str(), 0) != 0) {
    const int code = errno;
    ::unlinkat(fd_, to.c_str(), 0);
    return code;
  }
  return 0;
}

FileIdentity FolderScan::identity() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return {};
  return posix::identityOf(info);
}

}  // namespace quaverly::platform
