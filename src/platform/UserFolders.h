#pragma once
// What the system needs to know of the user's side of the machine: the environment,
// the home folder, whether a folder may be written, and making folders.

#include <string>

namespace quaverly::platform {

// The value of an environment variable; "" when it is unset.
std::string EnvironmentValue(const char* name);

// The folders that Windows keeps for the user (its known folders); "" when the
// system names none, and always on POSIX, where core/AppPaths follows the XDG rules.
enum class UserFolder { music, roamingData, localData, profile };
std::string KnownFolder(UserFolder which);

// The user's home folder, without a trailing separator: $HOME, else the password
// database's entry; "" when neither names one.
std::string HomeFolder();

// True when `folder` is a folder that the user may create files in. A folder whose
// owner may not write counts as read-only, also for root, as a file does.
bool FolderMayBeWritten(const std::string& folder);

// Makes `folder` and every missing folder above it (mode 0700 for new ones, as a
// private settings folder should be). Throws IoError with errno and its text; a file
// where a folder is needed gives ENOTDIR and names that file.
void CreateFolders(const std::string& folder);

}  // namespace quaverly::platform
