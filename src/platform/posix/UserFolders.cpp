/*
 * Reads the user's environment and home folder, and tests and makes folders. Lookups that find
 * nothing return an empty string, while CreateFolders throws IoError when it is stopped.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/posix/NativePath.h"

namespace quaverly::platform {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string KnownFolder(UserFolder) {
  return {};
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  // An unset and an empty HOME look the same here; both fall back to the password database.
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

bool FolderMayBeWritten(const std::string& folder) {
  const std::string native = NativePath(folder);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // The owner's bit is tested apart from access(), which would let root write regardless of it.
  return (info.st_mode & S_IWUSR) != 0 && ::access(native.c_str(), W_OK | X_OK) == 0;
}

void CreateFolders(const std::string& folder) {
  const std::string native = NativePath(folder);
  // Each folder on the way from the root, so that a missing parent is made first.
  for (size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
    // For "/a/b" the parts are "/a" and "/a/b"; at npos substr takes the whole path.
    const std::string part = native.substr(0, end);
    // An empty path has only this one empty part, so nothing is made.
    if (!part.empty()) {
      struct stat info {};
      if (::stat(part.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) throw IoError(ENOTDIR, part + " is a file, not a folder");
      } else if (errno != ENOENT) {
        throw IoError::fromErrno(errno);
      } else if (const int refusal = posix::folderRefusal(part); refusal != 0) {
        throw IoError::fromErrno(refusal);
      } else if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
        throw IoError::fromErrno(errno);
      }
    }
    // This must come before the loop's step, where npos + 1 would wrap to 0 and start the search
    // again.
    if (end == std::string::npos) break;
  }
}

}  // namespace quaverly::platform
