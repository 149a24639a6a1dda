#include "project/SettingsStore.h"

#include <algorithm>
#include <optional>

#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"

namespace quaverly {

namespace {

constexpr const char* kSection = "options";

// The keys in the order they are read. Some are read and written in different letter
// case; the profile file matches them without regard to case, so both name one key.
struct Key {
  Setting field;
  const char* asRead;  // nullptr: never read
  const char* asWritten;
  bool defaultFlag;  // for a switch: its value when the key is missing
};

constexpr Key kKeys[] = {
    {Setting::spaceToUnderscore, "c0", "c0", true},
    {Setting::tripleToDouble, "c1", "c1", true},
    {Setting::dropEmptyParens, "c2", "c2", true},
    {Setting::doubleToSingle, "c3", "c3", false},
    {Setting::lowerCase, "c4", "c4", true},
    {Setting::tidyExtension, "c5", "c5", true},
    {Setting::writeId3, "cID3", "cid3", true},
    {Setting::createPlaylist, "cM3U", "cm3u", false},
    {Setting::writeNfo, "cNFO", "cnfo", true},
    {Setting::sourceFolder, "edit1", "edit1", false},
    {Setting::defaultArtist, "edit2", "Edit2", false},
    {Setting::defaultTitle, "edit3", "Edit3", false},
    {Setting::groupId, "edit4", "Edit4", false},
    {Setting::namePattern, "edit5", "Edit5", false},
    {Setting::id3Comment, "eComment", "eComment", false},
    {Setting::playlistName, "eM3U", "eM3U", false},
    {Setting::templateName, "eNfo", "eNfo", false},
    {Setting::id3Year, "eYear", "eYear", false},
    {Setting::renameFiles, nullptr, "jj", true},
    {Setting::writeId3v2, "cID3v2", "cID3v2", true},
    {Setting::tagUntagged, "cTagNew", "cTagNew", false},
    {Setting::namesPattern, "eNamesPattern", "eNamesPattern", false},
    {Setting::createSfv, "cSFV", "cSFV", false},
    {Setting::sfvName, "sfvname", "sfvname", false},
};

const Key& keyOf(Setting field) {
  for (const Key& key : kKeys)
    if (key.field == field) return key;
  return kKeys[0];  // unreachable: every Setting has a row
}

// The switch behind a setting, or nullptr for a text setting; const follows the project.
template <typename Project>
auto* flagOf(Project& project, Setting field) {
  using Flag = decltype(&project.writeId3);
  switch (field) {
    case Setting::spaceToUnderscore: return Flag{&project.naming.spaceToUnderscore};
    case Setting::tripleToDouble: return Flag{&project.naming.tripleToDouble};
    case Setting::dropEmptyParens: return Flag{&project.naming.dropEmptyParens};
    case Setting::doubleToSingle: return Flag{&project.naming.doubleToSingle};
    case Setting::lowerCase: return Flag{&project.naming.lowerCase};
    case Setting::tidyExtension: return Flag{&project.naming.tidyExtension};
    case Setting::writeId3: return Flag{&project.writeId3};
    case Setting::createPlaylist: return Flag{&project.createPlaylist};
    case Setting::writeNfo: return Flag{&project.writeNfo};
    case Setting::renameFiles: return Flag{&project.renameFiles};
    case Setting::writeId3v2: return Flag{&project.writeId3v2};
    case Setting::tagUntagged: return Flag{&project.tagUntagged};
    case Setting::createSfv: return Flag{&project.createSfv};
    default: return Flag{nullptr};
  }
}

template <typename Project>
auto* textOf(Project& project, Setting field) {
  using Text = decltype(&project.sourceFolder);
  switch (field) {
    case Setting::sourceFolder: return Text{&project.sourceFolder};
    case Setting::defaultArtist: return Text{&project.defaultArtist};
    case Setting::defaultTitle: return Text{&project.defaultTitle};
    case Setting::groupId: return Text{&project.naming.groupId};
    case Setting::namePattern: return Text{&project.naming.namePattern};
    case Setting::id3Comment: return Text{&project.id3Comment};
    case Setting::playlistName: return Text{&project.playlistName};
    case Setting::templateName: return Text{&project.templateName};
    case Setting::id3Year: return Text{&project.id3Year};
    case Setting::namesPattern: return Text{&project.namesPattern};
    case Setting::sfvName: return Text{&project.sfvName};
    default: return Text{nullptr};
  }
}

}  // namespace

void SettingsStore::open(const std::string& iniPath) {
  file_.open(iniPath);
}

void SettingsStore::load(ReleaseProject& project) const {
  const ProfileSection options = file_.readSection(kSection);
  for (const Key& key : kKeys) {
    if (!key.asRead) continue;
    if (bool* flag = flagOf(project, key.field)) {
      *flag = options.readBool(key.asRead, key.defaultFlag);
    } else if (std::string* text = textOf(project, key.field)) {
      // The current value is the default, so a missing key keeps the built-in one.
      *text = options.readString(key.asRead, *text);
    }
  }
}

void SettingsStore::store(const ReleaseProject& project, Setting field) {
  // A change that could not be written stays pending and is tried again with every
  // later change, so that nothing typed meanwhile is lost once the file can be written;
  // the failure is reported once, not at every keystroke.
  if (std::find(pending_.begin(), pending_.end(), field) == pending_.end())
    pending_.push_back(field);
  std::optional<IoError> failure;
  try {
    const std::string path = platform::NativePath(file_.path());
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (!folder.empty() && !DirectoryExists(folder)) CreateSettingsFolder(folder);
    for (auto it = pending_.begin(); it != pending_.end();) {
      try {
        write(project, *it);
        it = pending_.erase(it);
      } catch (const IoError& error) {
        if (!failure) failure = error;
        ++it;
      }
    }
  } catch (const IoError& error) {
    failure = error;
  }
  if (!failure) {
    failureReported_ = false;
    return;
  }
  if (failureReported_) return;
  failureReported_ = true;
  throw IoError(failure->code(), std::string(failure->what()) +
                                     ". Quaverly keeps your changes and saves them when it can");
}

void SettingsStore::write(const ReleaseProject& project, Setting field) {
  const Key& key = keyOf(field);
  if (field == Setting::renameFiles) {
    // Renaming is unconditional: the box cannot be unchecked, so it is always stored on.
    file_.writeBool(kSection, key.asWritten, true);
  } else if (const bool* flag = flagOf(project, field)) {
    file_.writeBool(kSection, key.asWritten, *flag);
  } else if (const std::string* text = textOf(project, field)) {
    file_.writeString(kSection, key.asWritten, *text);
  }
}

}  // namespace quaverly
