#pragma once
#include <string>

#include "core/ProfileFile.h"

namespace quaverly {

struct ReleaseProject;

// "quaverly.ini", section "options".
enum class Setting {
  spaceToUnderscore,
  tripleToDouble,
  dropEmptyParens,
  doubleToSingle,
  lowerCase,
  tidyExtension,
  writeId3,
  createPlaylist,
  writeNfo,
  sourceFolder,
  defaultArtist,
  defaultTitle,
  groupId,
  namePattern,
  id3Comment,
  playlistName,
  templateName,
  id3Year,
  renameFiles,
  writeId3v2,
  tagUntagged
};

class SettingsStore {
public:
  void open(const std::string& iniPath);
  void load(ReleaseProject& project) const;
  void store(const ReleaseProject& project, Setting field);  // throws IoError naming the file

private:
  ProfileFile file_;
};

}  // namespace quaverly
