#include "core/AppPaths.h"

#include <algorithm>

#include "core/TextUtil.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"

#ifndef QUAVERLY_INSTALL_PREFIX
#define QUAVERLY_INSTALL_PREFIX "/usr/local"
#endif
#ifndef QUAVERLY_INSTALL_BINDIR
#define QUAVERLY_INSTALL_BINDIR "bin"
#endif
#ifndef QUAVERLY_INSTALL_TEMPLATEDIR
#define QUAVERLY_INSTALL_TEMPLATEDIR "share/quaverly/templates"
#endif
#ifndef QUAVERLY_TEMPLATES_FROM_PROGRAM
#define QUAVERLY_TEMPLATES_FROM_PROGRAM "../share/quaverly/templates"
#endif

namespace quaverly {

namespace {

#ifndef _WIN32
std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// An install directory as CMake gives it: relative to the prefix, or absolute.
std::string installFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return withSeparator(folder);
  return withSeparator(withSeparator(QUAVERLY_INSTALL_PREFIX) + folder);
}

// `path` with every "name/.." taken out, without asking the file system.
std::string lexicallyNormal(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal = "/";
  for (const std::string& part : parts) normal += part + "/";
  return normal;
}

// The program directory of an installed program, which it never writes: root may write
// /usr/bin, but the settings and the scratch copy do not belong there.
bool isInstalledProgramDirectory(const std::string& folder) {
  return lexicallyNormal(folder) == lexicallyNormal(installFolder(QUAVERLY_INSTALL_BINDIR));
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is
// ignored, as the XDG rules say), else the home folder joined with `fallback`.
std::string xdgFolder(const char* variable, const char* fallback) {
  const std::string value = platform::EnvironmentValue(variable);
  if (!value.empty() && value.front() == '/') return withSeparator(value);
  const std::string home = platform::HomeFolder();
  return home.empty() ? std::string() : withSeparator(home) + fallback;
}

// The music folder named in user-dirs.dirs: XDG_MUSIC_DIR="$HOME/Music" or an absolute path.
std::string userDirsMusicFolder() {
  const std::string configHome = xdgFolder("XDG_CONFIG_HOME", ".config/");
  std::string contents;
  if (configHome.empty() || !platform::ReadWholeFile(configHome + "user-dirs.dirs", contents))
    return {};
  const std::string key = "XDG_MUSIC_DIR=";
  size_t lineStart = 0;
  while (lineStart < contents.size()) {
    size_t lineEnd = contents.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = contents.size();
    std::string line = contents.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = platform::HomeFolder() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

#else
// Windows keeps the user's files in the known folders (mend 25): settings beside the
// program when it may be written, else %APPDATA%\Quaverly\; templates in
// %APPDATA%\Quaverly\templates\, then beside the program; the Music folder.
std::string withBackslash(std::string folder) {
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// The folders that installers put programs in, per user and for everyone: a program
// there is installed, and its folder is not the place for the user's files.
bool isInstalledProgramDirectory(const std::string& folder) {
  const std::string program = lowerAscii(withBackslash(platform::NativePath(folder)));
  for (const std::string& root :
       {platform::KnownFolder(platform::UserFolder::localData) + "\\Programs",
        platform::EnvironmentValue("ProgramFiles"),
        platform::EnvironmentValue("ProgramFiles(x86)")}) {
    if (root.empty()) continue;
    const std::string prefix = lowerAscii(withBackslash(root));
    if (program.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string roamingFolder() {
  const std::string roaming = platform::KnownFolder(platform::UserFolder::roamingData);
  return roaming.empty() ? std::string() : withBackslash(roaming) + "Quaverly\\";
}
#endif

}  // namespace

#ifdef _WIN32
std::string SettingsDirectory() {
  const std::string program = ProgramDirectory();
  if (!isInstalledProgramDirectory(program) && platform::FolderMayBeWritten(program))
    return program;
  const std::string roaming = roamingFolder();
  return roaming.empty() ? program : roaming;
}

// Records are state of this machine: %LOCALAPPDATA%\Quaverly\ unless portable.
std::string StateDirectory() {
  const std::string settings = SettingsDirectory();
  if (settings == ProgramDirectory()) return settings;
  const std::string local = platform::KnownFolder(platform::UserFolder::localData);
  return local.empty() ? settings : withBackslash(local) + "Quaverly\\";
}

std::vector<std::string> TemplateDirectories() {
  std::vector<std::string> folders;
  if (const std::string roaming = roamingFolder(); !roaming.empty())
    folders.push_back(roaming + "templates\\");
  folders.push_back(ProgramDirectory());
  return folders;
}

std::string MusicFolder() {
  const std::string music = platform::KnownFolder(platform::UserFolder::music);
  if (!music.empty()) return music;
  const std::string home = platform::HomeFolder();
  if (!home.empty() && DirectoryExists(home + "\\Music")) return home + "\\Music";
  return home;
}
#else
std::string SettingsDirectory() {
  const std::string program = ProgramDirectory();
  if (!isInstalledProgramDirectory(program) && platform::FolderMayBeWritten(program))
    return program;
  const std::string configHome = xdgFolder("XDG_CONFIG_HOME", ".config/");
  // Without any home folder there is nowhere else to go.
  if (configHome.empty()) return program;
  return configHome + "quaverly/";
}

std::string StateDirectory() {
  const std::string settings = SettingsDirectory();
  const std::string program = ProgramDirectory();
  if (settings == program) return program;  // a portable copy keeps all beside itself
  const std::string stateHome = xdgFolder("XDG_STATE_HOME", ".local/state/");
  if (stateHome.empty()) return settings;
  return stateHome + "quaverly/";
}

std::vector<std::string> TemplateDirectories() {
  const std::string program = ProgramDirectory();
  std::vector<std::string> folders = {program};
  if (const std::string dataHome = xdgFolder("XDG_DATA_HOME", ".local/share/"); !dataHome.empty())
    folders.push_back(dataHome + "quaverly/templates/");
  // An unpacked tarball keeps the installed layout under another prefix: its templates
  // are found from the program as an installed program's are from <prefix>/bin.
  if (!program.empty() && program.front() == '/')
    folders.push_back(lexicallyNormal(program + QUAVERLY_TEMPLATES_FROM_PROGRAM + "/"));
  const std::string installedTemplates =
      lexicallyNormal(installFolder(QUAVERLY_INSTALL_TEMPLATEDIR));
  folders.push_back(installedTemplates);
  std::vector<std::string> unique;
  for (const std::string& folder : folders)
    if (std::find(unique.begin(), unique.end(), folder) == unique.end()) unique.push_back(folder);
  return unique;
}

#endif

std::string TemplatePath(const std::string& templateName) {
  const std::vector<std::string> folders = TemplateDirectories();
  for (const std::string& folder : folders) {
    const uint32_t attributes = platform::GetFileAttributesA(folder + templateName);
    if (attributes != platform::INVALID_FILE_ATTRIBUTES &&
        (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0)
      return folder + templateName;
  }
  return ProgramDirectory() + templateName;
}

#ifndef _WIN32
std::string MusicFolder() {
  std::string music = platform::EnvironmentValue("XDG_MUSIC_DIR");
  if (music.empty() || music.front() != '/') music = userDirsMusicFolder();
  if (!music.empty()) return music;
  const std::string home = platform::HomeFolder();
  if (home.empty()) return "/";
  if (DirectoryExists(home + "/Music")) return home + "/Music";
  return home;
}

#endif

void CreateSettingsFolder(const std::string& folder) {
  try {
    platform::CreateFolders(folder);
  } catch (const IoError& error) {
    throw IoError(error.code(), "Cannot create the settings folder " +
                                    platform::NativePath(folder) + ": " + error.what());
  }
}

}  // namespace quaverly
