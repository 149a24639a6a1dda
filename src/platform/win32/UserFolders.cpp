/*
 * Finds the user's own folders, tests whether a folder can be written and creates missing ones,
 * with UTF-8 paths outside and UTF-16 at the system calls. HomeFolder takes the environment first
 * and KnownFolder second, and a folder that is not found comes back as an empty string.
 */
#include "platform/UserFolders.h"

#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/win32/Wide.h"

#include <shlobj.h>

namespace quaverly::platform {

std::string EnvironmentValue(const char* name) {
  const std::wstring wideName = win32::toWide(name);
  // The first call counts the terminator and the second does not: for "abc" they return 4 and 3,
  // so the resize drops it. An unset and an empty variable both give an empty string.
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), length));
  return win32::toUtf8(value);
}

namespace {

// Stops at three characters: "C:\Users\" loses its separator, but "C:\" keeps it, as "C:" alone
// means the current folder of that drive.
std::string withoutSeparatorAtEnd(std::string folder) {
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

std::string KnownFolder(UserFolder which) {
  const KNOWNFOLDERID* id = &FOLDERID_Music;
  switch (which) {
    case UserFolder::music: id = &FOLDERID_Music; break;
    case UserFolder::roamingData: id = &FOLDERID_RoamingAppData; break;
    case UserFolder::localData: id = &FOLDERID_LocalAppData; break;
    case UserFolder::profile: id = &FOLDERID_Profile; break;
  }
  wchar_t* path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(*id, 0, nullptr, &path) == S_OK && path) folder = win32::toUtf8(path);
  // SHGetKnownFolderPath wants its result freed even when it fails; a null pointer is accepted.
  CoTaskMemFree(path);
  return withoutSeparatorAtEnd(folder);
}

std::string HomeFolder() {
  const std::string profile = EnvironmentValue("USERPROFILE");
  return withoutSeparatorAtEnd(profile.empty() ? KnownFolder(UserFolder::profile) : profile);
}

bool FolderMayBeWritten(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(win32::widePath(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  return win32::mayCreateIn(folder);
}

void CreateFolders(const std::string& folder) {
  const std::string native = NativePath(folder);
  // Past the root: "C:\", or the server and share of "\\server\share\".
  size_t start = 0;
  if (native.rfind("\\\\", 0) == 0) {
    start = native.find('\\', 2);
    start = start == std::string::npos ? native.size() : native.find('\\', start + 1);
  } else if (native.size() >= 2 && native[1] == ':') {
    start = 2;
  }
  if (start == std::string::npos) start = native.size();
  // Goes from parent to child: "C:\a\b" tries "C:\a", then the whole path. In "\\server\share\x"
  // the search starts behind the share, so the share itself is not created.
  for (size_t end = native.find('\\', start + 1);; end = native.find('\\', end + 1)) {
    const std::string part = native.substr(0, end);
    if (part.size() > start) {
      const std::wstring wide = win32::widePath(part);
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      // A folder that exists is passed over. One that another process creates between this look
      // and CreateDirectoryW is accepted too, through ERROR_ALREADY_EXISTS.
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
          throw IoError(ERROR_DIRECTORY, part + " is a file, not a folder");
      } else if (!CreateDirectoryW(wide.c_str(), nullptr) &&
                 GetLastError() != ERROR_ALREADY_EXISTS) {
        throw IoError::lastError();
      }
    }
    if (end == std::string::npos) break;
  }
}

}  // namespace quaverly::platform
