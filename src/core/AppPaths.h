#pragma once
// Where the program keeps its own files. A portable copy (a program directory that the
// user may write) keeps everything beside the program; an installed one keeps the
// user's files in the XDG folders and finds the shipped templates under its prefix.
// On Windows the known folders take the place of the XDG ones: settings in
// %APPDATA%\Quaverly\, the user's templates in %APPDATA%\Quaverly\templates\ (searched
// before the program directory), the built-in folder the user's Music folder; a program
// under %LOCALAPPDATA%\Programs\ or Program Files counts as installed.

#include <string>
#include <vector>

namespace quaverly {

// The folder of quaverly.ini and the scratch copy "tmp" (and of releases/ before it
// moved to StateDirectory()): the program
// directory when it may be written (a portable copy), else $XDG_CONFIG_HOME/quaverly/
// (~/.config/quaverly/ when unset), created on first write. Ends with a separator.
std::string SettingsDirectory();

// The folder of releases/: $XDG_STATE_HOME/quaverly/ (~/.local/state/quaverly/ when
// unset), or the program directory for a portable copy; on Windows
// %LOCALAPPDATA%\Quaverly\ unless portable. Ends with a separator.
std::string StateDirectory();

// The folders searched for "*.qvt", in this order: the program directory, then
// $XDG_DATA_HOME/quaverly/templates/, then <install prefix>/share/quaverly/templates/.
// A name found in an earlier folder hides the same name in a later one.
std::vector<std::string> TemplateDirectories();

// The template of that name from the first folder of TemplateDirectories() that holds
// it; when none does, the name in the program directory, so that the failure to read
// it names the place a portable copy looks in.
std::string TemplatePath(const std::string& templateName);

// The built-in source folder: the user's music folder ($XDG_MUSIC_DIR, from the
// environment or user-dirs.dirs), else ~/Music when it exists, else the home folder.
std::string MusicFolder();

// Makes the settings folder `folder` and any missing folder above it. Throws IoError
// "Cannot create the settings folder <folder>: <reason>".
void CreateSettingsFolder(const std::string& folder);

}  // namespace quaverly
