/*
 * Turns the program's paths into the form POSIX calls take, and answers by stat what must be known
 * before a file is written or replaced. Only NativePath throws; the refusal helpers return 0 or
 * EACCES and expect a path that is already native.
 */
#include "platform/posix/NativePath.h"

#include <cerrno>

#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly::platform {

namespace {

std::string withNulShown(const std::string& path) {
  std::string shown;
  for (const char c : path) shown += c == '\0' ? std::string("\\x00") : std::string(1, c);
  return shown;
}

}  // namespace

std::string NativePath(const std::string& path) {
  // The system would read the path only up to a NUL, and so name another file.
  if (path.find('\0') != std::string::npos)
    throw IoError(kErrorInvalidName, "The path " + withNulShown(path) +
                                         " holds a NUL byte, which no "
                                         "file name can hold");
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

namespace posix {

std::string parentFolder(const std::string& nativePath) {
  const auto slash = nativePath.find_last_of('/');
  // "a.txt" gives ".", "/a.txt" gives "/" rather than an empty string, and "/x/a.txt" gives "/x".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return nativePath.substr(0, slash);
}

int writeRefusal(const std::string& nativePath) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR)) return EACCES;
    return 0;
  }
  if (errno != ENOENT) return 0;  // let the open itself report it
  return folderRefusal(nativePath);
}

int folderRefusal(const std::string& nativePath) {
  struct stat folder {};
  // A parent that is missing or is no folder gives 0, so the later create reports the real error.
  if (::stat(parentFolder(nativePath).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
      !(folder.st_mode & S_IWUSR))
    return EACCES;
  return 0;
}

mode_t modeForReplacing(const std::string& nativePath) {
  struct stat existing {};
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
  if (::stat(nativePath.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The umask can only be read by setting it, so it is put back at once; 022 then gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace posix
}  // namespace quaverly::platform
