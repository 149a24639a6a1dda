/*
 * Gives the Windows file calls their meaning on POSIX: attributes from the mode and the name,
 * copying, moving without replacing, and folder listings. Both listings run through one template,
 * which opens the folder, filters names by the wildcard, lets the caller's function build each
 * entry and sorts the result. They differ in links: FindEntries describes what a link points to,
 * ListFolderEntries the link itself. CopyFileA catches IoError and hands its code on in errno.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/File.h"
#include "platform/FolderNames.h"
#include "platform/IoError.h"
#include "platform/ListingOrder.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace quaverly::platform {

namespace {

std::atomic<unsigned> errorMode{0};

// A folder .config with mode 0755 gives 0x12, directory and hidden; a file a.mp3 with mode 0444
// gives 0x21, read-only and archive.
uint32_t attributesOf(const std::string& name, const struct stat& info) {
  uint32_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

std::string filePart(const std::string& native) {
  const auto slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

}  // namespace

uint32_t GetFileAttributesA(const std::string& path) {
  const std::string native = NativePath(path);
  struct stat info {};
  // stat follows links, so a dangling link has no attributes, while the hidden flag comes from the
  // name in the path, not from the link's target.
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
  return attributesOf(filePart(native), info);
}

// One atomic exchange, so calls from two threads cannot lose a mode between reading and storing.
// The first call returns 0.
unsigned SetErrorMode(unsigned mode) {
  return errorMode.exchange(mode);
}

bool CopyFileA(const std::string& source, const std::string& target, bool failIfExists) {
  try {
    File from(source, OpenMode::read);
    const std::string nativeSource = NativePath(source), nativeTarget = NativePath(target);
    struct stat sourceInfo {
    }, targetInfo{};
    if (::stat(nativeSource.c_str(), &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) return false;
    if (::stat(nativeTarget.c_str(), &targetInfo) == 0) {
      // A copy onto the source itself would empty it before reading it.
      if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
        return false;
      if (failIfExists) return false;
    }
    // Opening for creation empties an existing target, so the checks above have to come first.
    File to(target, OpenMode::create);
    char buffer[65536];
    for (size_t got; (got = from.readSome(buffer, sizeof buffer)) > 0;) to.writeAll(buffer, got);
    // Mode and times are set after the last write, since a later write would change the
    // modification time again. If this open fails, the copy still counts as made, without them.
    const int fd = ::open(nativeTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fchmod(fd, sourceInfo.st_mode & 07777);
      const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
      ::futimens(fd, times);
      ::close(fd);
    }
    to.close();
    return true;
  } catch (const IoError& error) {
    // Set here because unwinding has closed the files in the meantime, which may have changed
    // errno.
    errno = error.code();
    return false;
  }
}

// The kernel checks for the target and renames in one step, so a file that appears in between is
// not overwritten. MoveAside relies on false coming with EEXIST in errno when the name is taken.
bool MoveFileA(const std::string& from, const std::string& to) {
  const std::string nativeFrom = NativePath(from), nativeTo = NativePath(to);
  if (::renameat2(AT_FDCWD, nativeFrom.c_str(), AT_FDCWD, nativeTo.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // The file system refuses the flag: a hard link fails on an existing name too.
  if (::link(nativeFrom.c_str(), nativeTo.c_str()) != 0) return false;
  // When the old name cannot be removed, the new one is taken away again, so the file does not
  // stay under both.
  if (::unlink(nativeFrom.c_str()) != 0) {
    ::unlink(nativeTo.c_str());
    return false;
  }
  return true;
}

namespace {

// The entries of the folder of `folderAndWildcard` whose names match its wildcard,
// each made by `make(dirFd, dirent)` (nothing when it gives nothing), in NTFS order.
template <typename Entry, typename Make>
std::vector<Entry> listMatching(const std::string& folderAndWildcard, Make make) {
  const std::string native = NativePath(folderAndWildcard);
  const auto slash = native.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
  const std::string wildcard = slash == std::string::npos ? native : native.substr(slash + 1);

  listing::NtfsOrder<Entry> order;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives the same empty list as one without matches.
  if (!dir) return {};
  // Belongs to `dir` and ends with closedir, so `make` may use it only during its call.
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (listing::isDotOrDotDot(name) || !listing::matchesWildcard(wildcard.c_str(), name)) continue;
    if (std::optional<Entry> made = make(dirFd, *entry)) order.add(std::move(*made));
  }
  ::closedir(dir);
  return std::move(order).sorted();
}

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

}  // namespace

std::vector<FoundEntry> FindEntries(const std::string& folderAndWildcard) {
  return listMatching<FoundEntry>(
      folderAndWildcard, [](int dirFd, const dirent& entry) -> std::optional<FoundEntry> {
        struct stat info {};
        // The second call describes a dangling link by itself. When both fail, as for an entry
        // removed since it was read, the entry is left out.
        if (::fstatat(dirFd, entry.d_name, &info, 0) != 0 &&
            ::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
          return std::nullopt;
        return FoundEntry{entry.d_name, attributesOf(entry.d_name, info)};
      });
}

std::vector<FolderEntry> ListFolderEntries(const std::string& folderAndWildcard) {
  return listMatching<FolderEntry>(
      folderAndWildcard, [](int dirFd, const dirent& entry) -> std::optional<FolderEntry> {
        switch (entry.d_type) {
          case DT_REG: return FolderEntry{entry.d_name, EntryKind::file, entry.d_ino};
          case DT_DIR: return FolderEntry{entry.d_name, EntryKind::folder, entry.d_ino};
          case DT_LNK: return FolderEntry{entry.d_name, EntryKind::link, entry.d_ino};
          // Some file systems do not report a type while listing; only their entries cost the
          // extra lookup below.
          case DT_UNKNOWN: break;
          default: return FolderEntry{entry.d_name, EntryKind::other, entry.d_ino};
        }
        struct stat info {};
        if (::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return FolderEntry{entry.d_name, kindOfMode(info.st_mode), entry.d_ino};
      });
}

}  // namespace quaverly::platform
