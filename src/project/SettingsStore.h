#pragma once
#include <string>
#include <vector>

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
  tagUntagged,
  namesPattern,
  createSfv,
  sfvName
};

class SettingsStore {
public:
  void open(const std::string& iniPath);
  void load(ReleaseProject& project) const;
  // Writes the field's key, making the settings folder first when it is missing. A
  // failure throws IoError naming the file once; until a write succeeds again, the
  // changes that failed are kept and tried again with every later change, silently.
  void store(const ReleaseProject& project, Setting field);

private:
  void write(const ReleaseProject& project, Setting field);

  ProfileFile file_;
  std::vector<Setting> pending_;  // changes not yet written
  bool failureReported_ = false;
};

}  // namespace quaverly
