/*
 * Lists the names in one folder, hidden ones included but without "." and "..", in the order
 * readdir gives; an unreadable folder looks like an empty one.
 */
#include "platform/FolderNames.h"

#include <dirent.h>

#include "platform/File.h"

namespace quaverly::platform {

std::vector<std::string> ListFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::string native = NativePath(folder);
  DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace quaverly::platform
